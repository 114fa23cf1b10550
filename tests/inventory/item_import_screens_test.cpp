/*
 * Checks the windows an owner meets when importing or exporting items: the preview of an import
 * plan, the line that sums up the outcome, the export menu, and the sheet where a kind of business
 * or a file is chosen. Widgets are built directly, without the rest of the app, and inspected
 * through accessors and object names, so renaming an object breaks these lookups. Plans for the
 * preview come from planWith(), which fills in only what the dialog has to count. Tests that
 * measure layout show the window first; the others read state from windows that were never shown.
 */
#include "features/inventory/presentation/item_bulk_flows.h"
#include "features/inventory/presentation/item_export_menu_button.h"
#include "features/inventory/presentation/item_import_preview_dialog.h"
#include "features/inventory/presentation/inventory_import_sheet.h"
#include "features/inventory/presentation/line_clamped_text.h"

#include "core/widgets/app_theme.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace morvado::testing {
namespace {

// A row counts as new or matched by whether it has an existing item, so the default Item behind a
// matched row is enough. Error i is given row i + 2: the first one names row 2.
ItemImportPlan planWith(int created, int matched, int errors, int warnings) {
  ItemImportPlan plan;
  for (int i = 0; i < created; ++i) plan.rows.push_back({.name = QStringLiteral("New %1").arg(i)});
  for (int i = 0; i < matched; ++i) plan.rows.push_back({.name = QStringLiteral("Old %1").arg(i), .existing = std::make_shared<const Item>()});
  for (int i = 0; i < errors; ++i) plan.errors.push_back({i + 2, QStringLiteral("Name is empty")});
  for (int i = 0; i < warnings; ++i) plan.warnings.push_back({0, QStringLiteral("warning %1").arg(i)});
  return plan;
}

// The counter is found as "counter" plus the given name, such as counterNew, and its number as the
// label "count" inside. The dialog must have both, since the results are used directly.
QString countOf(const ItemImportPreviewDialog& dialog, const char* counter) {
  return dialog.findChild<QWidget*>(QStringLiteral("counter") + QLatin1String(counter))
      ->findChild<QLabel*>(QStringLiteral("count"))
      ->text();
}

TEST(ItemImportPreviewDialogTest, CountersOptionsAndTheImportButton) {
  ItemImportPreviewDialog dialog(QStringLiteral("items.csv"), planWith(3, 2, 1, 0));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Import items.csv"));
  EXPECT_EQ(countOf(dialog, "New"), QStringLiteral("3"));
  EXPECT_EQ(countOf(dialog, "Update"), QStringLiteral("2"));
  EXPECT_EQ(countOf(dialog, "Skipped"), QStringLiteral("1"));
  // Asks isHidden() and not isVisible(): the dialog is never shown, so isVisible() would be false
  // for its children whatever their own state.
  EXPECT_FALSE(dialog.updateExistingBox()->isHidden());
  EXPECT_FALSE(dialog.updateStockBox()->isHidden());
  // The 3 new and 2 matched rows make 5; the row with an error is not among them.
  EXPECT_EQ(dialog.importButton()->text(), QStringLiteral("Import 5 items"));
  EXPECT_TRUE(dialog.importButton()->isEnabled());

  // Unticking the first box hides the second but keeps its value.
  dialog.updateStockBox()->setChecked(false);
  // The stock box was unticked first, so its value can be told from the ticked state it starts in
  // when it comes back.
  dialog.updateExistingBox()->setChecked(false);
  EXPECT_TRUE(dialog.updateStockBox()->isHidden());
  EXPECT_FALSE(dialog.choice().updateExisting);
  EXPECT_FALSE(dialog.choice().updateStock);
  dialog.updateExistingBox()->setChecked(true);
  EXPECT_FALSE(dialog.updateStockBox()->isHidden());
  EXPECT_FALSE(dialog.updateStockBox()->isChecked());
}

TEST(ItemImportPreviewDialogTest, WithoutMatchedRowsThereAreNoOptionsAndAnEmptyPlanImportsNothing) {
  ItemImportPreviewDialog onlyNew(QStringLiteral("a.csv"), planWith(2, 0, 0, 0));
  EXPECT_TRUE(onlyNew.updateExistingBox()->isHidden());
  EXPECT_TRUE(onlyNew.updateStockBox()->isHidden());
  // Both choices start as true and stay so while their boxes are hidden for want of matched rows.
  EXPECT_TRUE(onlyNew.choice().updateExisting);
  EXPECT_TRUE(onlyNew.choice().updateStock);

  // Two errors but no rows: there is nothing to import, so the button is off.
  ItemImportPreviewDialog empty(QStringLiteral("b.csv"), planWith(0, 0, 2, 0));
  EXPECT_FALSE(empty.importButton()->isEnabled());
  EXPECT_EQ(empty.importButton()->text(), QStringLiteral("Import 0 items"));
}

TEST(ItemImportPreviewDialogTest, IssueSectionsListAHundredAndOpenUpToFive) {
  // Five errors is the most that still opens a section by itself, and 101 warnings is one more
  // than a section lists.
  ItemImportPreviewDialog dialog(QStringLiteral("c.csv"), planWith(1, 0, 5, 101));
  auto* errors = dialog.findChild<QWidget*>(QStringLiteral("errorsSection"));
  auto* warnings = dialog.findChild<QWidget*>(QStringLiteral("warningsSection"));
  ASSERT_NE(errors, nullptr);
  ASSERT_NE(warnings, nullptr);
  EXPECT_EQ(errors->findChild<QToolButton*>()->text(), QStringLiteral("Rows that will be skipped (5)"));
  EXPECT_FALSE(errors->findChild<QWidget*>(QStringLiteral("issueList"))->isHidden());
  EXPECT_EQ(warnings->findChild<QToolButton*>()->text(), QStringLiteral("Warnings (101)"));
  EXPECT_TRUE(warnings->findChild<QWidget*>(QStringLiteral("issueList"))->isHidden());
  // The labels exist even while their list is folded, so they can be counted: 100 of the 101, with
  // the last one left to the "more" line.
  EXPECT_EQ(warnings->findChildren<QLabel*>(QStringLiteral("issueMessage")).size(), 100);
  EXPECT_EQ(warnings->findChild<QLabel*>(QStringLiteral("moreIssues"))->text(), QStringLiteral("\u2026and 1 more"));
}

// Whether the widget as drawn shows the colour (the core of its glyphs).
bool drawsColour(QWidget& widget, const QColor& colour) {
  // grab() draws the widget into a picture without it being on screen.
  const QImage image = widget.grab().toImage();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor seen = image.pixelColor(x, y);
      // Adds up the differences of the three channels: a pixel off by 3 in each gives 9 and
      // matches, one off by 4 in each gives 12 and does not.
      if (std::abs(seen.red() - colour.red()) + std::abs(seen.green() - colour.green()) +
              std::abs(seen.blue() - colour.blue()) < 12) {
        return true;
      }
    }
  }
  return false;
}

TEST(ItemImportPreviewDialogTest, TheUpdateCountIsReadableOnTheDarkTheme) {
  // These two are 129 + 129 + 128 = 386 apart by the measure in drawsColour(), far over its limit
  // of 12, so neither can pass for the other.
  const QColor indigo(0x1A, 0x22, 0x7F);
  const QColor onDark(0x9B, 0xA3, 0xFF);
  for (const bool dark : {false, true}) {
    QWidget screen;
    // Set on the parent before the dialog is built, so that the theme is already there if the
    // dialog picks its colours while it is being made.
    screen.setProperty(kThemeDarkProperty, dark);
    ItemImportPreviewDialog dialog(QStringLiteral("items.csv"), planWith(0, 2, 0, 0), &screen);
    auto* count = dialog.findChild<QWidget*>(QStringLiteral("counterUpdate"))->findChild<QLabel*>(QStringLiteral("count"));
    // The label was never shown or laid out, so its style is applied and its size set by hand
    // before it is drawn.
    count->ensurePolished();
    count->resize(count->sizeHint());
    EXPECT_EQ(drawsColour(*count, dark ? onDark : indigo), true) << dark;
    EXPECT_EQ(drawsColour(*count, dark ? indigo : onDark), false) << dark;
  }
}

TEST(ItemImportPreviewDialogTest, ALongUnbrokenNameWrapsInsideTheDialogAndTheSourceIsNamed) {
  // The plan starts without issues, so the error added below is the one issueMessage found later.
  ItemImportPlan plan = planWith(1, 0, 0, 0);
  // With no space to break at, the name fits only if the label can wrap inside a word.
  const QString name(101, u'W');
  plan.errors.push_back({4, QStringLiteral("\"%1\" is longer than 100 characters").arg(name)});
  plan.encoding = QStringLiteral("Windows-1252");
  plan.headerRow = 3;
  ItemImportPreviewDialog dialog(QStringLiteral("items.csv"), plan);
  // Shown because the checks below need the real width and height that the layout gives.
  dialog.show();
  auto* message = dialog.findChild<QLabel*>(QStringLiteral("issueMessage"));
  ASSERT_NE(message, nullptr);
  EXPECT_LE(message->minimumSizeHint().width(), message->width());
  EXPECT_LE(message->mapTo(&dialog, QPoint(message->width(), 0)).x(), dialog.width());
  EXPECT_GE(message->height(), message->heightForWidth(message->width()));
  // The text must take more than two lines, or the test would not prove that it wraps.
  EXPECT_GT(message->heightForWidth(message->width()), 2 * message->fontMetrics().height());
  EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("sourceLine"))->text(),
            QStringLiteral("Read as Windows-1252: the file is not UTF-8 \u00b7 column headers in row 3"));
}

TEST(ItemBulkFlowsTest, TheOutcomeLineCountsWhatHappened) {
  // New and updated are named even at 0, while skipped and failed appear only when there are some.
  // The second argument is the number of skipped rows.
  EXPECT_EQ(importOutcomeText({.created = 3, .updated = 0, .failed = 0}, 1),
            QStringLiteral("Imported: 3 new, 0 updated, 1 rows skipped"));
  EXPECT_EQ(importOutcomeText({.created = 1, .updated = 2, .failed = 1}, 0),
            QStringLiteral("Imported: 1 new, 2 updated, 1 failed"));
}

TEST(ItemExportMenuTest, EntriesInOrderWithADivider) {
  std::vector<ItemExportFormat> chosen;
  // Built without a parent, so the test owns the menu and must delete it.
  std::unique_ptr<QMenu> menu(buildItemExportMenu(nullptr, [&chosen](ItemExportFormat f) { chosen.push_back(f); }));
  QStringList texts;
  for (QAction* action : menu->actions()) texts << (action->isSeparator() ? QStringLiteral("---") : action->text());
  EXPECT_EQ(texts, (QStringList{QStringLiteral("Export all items (Excel)"), QStringLiteral("Export all items (CSV)"),
                                QStringLiteral("---"), QStringLiteral("Blank import template (Excel)"),
                                QStringLiteral("Blank import template (CSV)")}));
  // The divider takes index 2, which makes 4 the last entry, the blank CSV template.
  menu->actions().at(4)->trigger();
  EXPECT_EQ(chosen, std::vector<ItemExportFormat>{ItemExportFormat::templateCsv});
}

TEST(InventoryImportSheetTest, TheSearchFindsKindsByLabelDescriptionAndGroup) {
  InventoryImportSheet sheet;
  EXPECT_EQ(sheet.shownKinds().size(), 17U);
  const struct {
    const char* query;
    std::vector<BusinessType> kinds;
  } cases[] = {{" Bakery ", {BusinessType::bakery}},
               {"food", {BusinessType::restaurant, BusinessType::bakery, BusinessType::nonVeg}},  // and seafood
               {"kg", {BusinessType::vegetable}},
               {"spaceship", {}}};
  for (const auto& c : cases) {
    sheet.searchField()->setText(QString::fromUtf8(c.query));
    EXPECT_EQ(sheet.shownKinds(), c.kinds) << c.query;
  }
  // The field still holds the last query of the loop, the one without a match.
  EXPECT_EQ(sheet.findChild<QLabel*>(QStringLiteral("noMatch"))->text(), QStringLiteral("No match for \u201cspaceship\u201d"));
}

// Cards at most 200 wide fill the width, 10 apart: more columns when it is
// wide, none scrolling sideways when it is narrow, and no kind's name cut.
TEST(InventoryImportSheetTest, TheCardGridFollowsTheWidth) {
  for (const int width : {480, 700, 1200}) {
    SCOPED_TRACE(width);
    InventoryImportSheet sheet;
    sheet.resize(width, 800);
    sheet.show();
    // Lets the pending layout events run, so that the positions measured below are settled.
    QApplication::processEvents();
    auto* scroll = sheet.findChild<QScrollArea*>();
    const QList<QWidget*> cards = sheet.findChildren<QWidget*>(QStringLiteral("importTypeCard"));
    ASSERT_EQ(cards.size(), 17);
    // A card's y counts from its own grid, so cards of two grids can share one; the grid is part
    // of the key to keep their rows apart.
    std::map<std::pair<QWidget*, int>, std::vector<QWidget*>> rows;  // by grid and top
    for (QWidget* card : cards) {
      const QString kind = card->property("businessType").toString();
      EXPECT_LE(card->mapTo(scroll->viewport(), QPoint(card->width(), 0)).x(), scroll->viewport()->width()) << kind.toStdString();
      EXPECT_LE(card->width(), 200) << kind.toStdString();
      for (auto* text : card->findChildren<LineClampedText*>()) {
        // The height given must hold the wrapped text at this width, or some of it would be cut
        // off.
        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text().toStdString();
        if (text->objectName() == u"kindLabel") EXPECT_LE(text->linesAt(text->width()), 2) << text->text().toStdString();
      }
      rows[{card->parentWidget(), card->y()}].push_back(card);
    }
    std::size_t widest = 0;
    for (auto& [where, row] : rows) {
      // Sorted from left to right, because the order in which the cards are found need not be the
      // order on screen.
      std::sort(row.begin(), row.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
      // right() is the last pixel inside the card, hence the 1: a card at 0 that is 200 wide ends
      // at 199, and with the next at 210 the gap is 210 - 199 - 1 = 10.
      for (std::size_t i = 1; i < row.size(); ++i) EXPECT_LE(row[i]->x() - row[i - 1]->geometry().right() - 1, 10);
      widest = std::max(widest, row.size());
    }
    if (width == 1200) EXPECT_GT(widest, 3U);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
  }
}

TEST(InventoryImportSheetTest, EachWayOutGivesItsChoice) {
  InventoryImportSheet sheet;
  sheet.findChild<QPushButton*>(QStringLiteral("importFile"))->click();
  EXPECT_EQ(sheet.choice(), InventoryImportChoice(InventoryImportCsvFile{}));

  InventoryImportSheet kinds;
  // Narrowing the list to one kind first makes bakery the kind whose sample is asked for, and the
  // choice must carry it.
  kinds.searchField()->setText(QStringLiteral("bakery"));
  kinds.findChild<QToolButton*>(QStringLiteral("downloadSampleCsv"))->click();
  EXPECT_EQ(kinds.choice(), InventoryImportChoice(InventoryDownloadSampleCsv{BusinessType::bakery}));
}

}  // namespace
}  // namespace morvado::testing

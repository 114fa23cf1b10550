/*
 * Checks the receipt settings in three widgets: paper width, lines fed at the end, and the layout
 * of columns and labels. Tests that need stored values write the preferences file first, then load
 * the profile if the shop's own settings matter, then show the widget, and read the outcome from
 * the providers, the widget or the file. Waiting checks cover values that arrive later, while
 * direct checks follow once a state is known. Paper width and the tax column are linked, so both
 * sections are tested for that rule.
 */
#include "features/settings/data/receipt_output_settings.h"
#include "features/settings/presentation/end_feed_lines_control.h"
#include "features/settings/presentation/receipt_column_name_field.h"
#include "features/hardware/presentation/receipt_layout_section.h"
#include "features/settings/presentation/receipt_output_section.h"
#include "core/widgets/settings_tiles.h"
#include "settings/settings_screen_fixture.h"
#include "settings/stored_preferences.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::preferencesFileJson;
using testing::SettingsScreenFixture;
using testing::writePreferencesFile;

TEST(ReceiptOutputSettings, FiftyEightMillimetresTurnsTheTaxColumnOffAndAWiderRollLeavesItOff) {
  SettingsScreenFixture fixture;
  writePreferencesFile(fixture.folder, R"({"shop_receipt_show_tax_column": true, "paper_width_mm": 80})");
  fixture.loadProfile();
  auto* output = fixture.show(new ReceiptOutputSection(fixture.container));
  ASSERT_TRUE(fixture.container.read(shopProfileProvider).receiptShowTaxColumn);

  // One click changes two settings, the width and the tax column, so both are awaited before the
  // file is read.
  output->widthButton("58mm")->click();
  ASSERT_EVENTUALLY(!fixture.container.read(shopProfileProvider).receiptShowTaxColumn);
  ASSERT_EVENTUALLY_EQ(fixture.container.read(paperWidthProvider), 58);
  EXPECT_TRUE(output->widthButton("58mm")->isSelected());
  // The default true makes a missing key count as not yet stored.
  ASSERT_EVENTUALLY(preferencesFileJson(fixture.folder).value("shop_receipt_show_tax_column", true) == false);

  // Going wider changes the width alone; the tax column stays off although 80 mm would allow it.
  output->widthButton("80mm")->click();
  ASSERT_EVENTUALLY_EQ(fixture.container.read(paperWidthProvider), 80);
  EXPECT_FALSE(fixture.container.read(shopProfileProvider).receiptShowTaxColumn);
}

TEST(ReceiptOutputSettings, AnUnlistedWidthSelectsNoButton) {
  SettingsScreenFixture fixture;
  writePreferencesFile(fixture.folder, R"({"paper_width_mm": 76})");
  // 76 is kept as the stored width instead of being moved to a listed one.
  auto* output = fixture.show(new ReceiptOutputSection(fixture.container));
  ASSERT_EVENTUALLY_EQ(fixture.container.read(paperWidthProvider), 76);
  for (const char* label : {"80mm", "4-inch", "58mm"}) EXPECT_FALSE(output->widthButton(label)->isSelected()) << label;
}

// The range is 0 to 15: at 0 only plus works, at 15 only minus, and at 1 and 5 both do. The
// caption has its own wording for 0 and 1.
struct FeedCase {
  int stored;
  bool minusEnabled;
  bool plusEnabled;
  const char* caption;
};

TEST(EndFeedLines, TheStepperStopsAtBothEnds) {
  const FeedCase cases[] = {
      {0, false, true, "No feed"}, {1, true, true, "1 line"}, {5, true, true, "5 lines"}, {15, true, false, "15 lines"},
  };
  for (const FeedCase& c : cases) {
    SettingsScreenFixture fixture;
    writePreferencesFile(fixture.folder, QByteArray(R"({"receipt_end_feed_lines": )") + QByteArray::number(c.stored) + "}");
    auto* control = fixture.show(new EndFeedLinesControl(fixture.container));
    ASSERT_EVENTUALLY_EQ(fixture.container.read(endFeedLinesProvider), c.stored);
    EXPECT_EQ(control->minusButton()->isEnabled(), c.minusEnabled) << c.stored;
    EXPECT_EQ(control->plusButton()->isEnabled(), c.plusEnabled) << c.stored;
    EXPECT_EQ(control->caption(), c.caption);
  }
}

TEST(EndFeedLines, PlusAndMinusStoreOneLineMoreOrLess) {
  SettingsScreenFixture fixture;
  // One below the upper end, so a single click reaches 15 and must disable plus.
  writePreferencesFile(fixture.folder, R"({"receipt_end_feed_lines": 14})");
  auto* control = fixture.show(new EndFeedLinesControl(fixture.container));
  ASSERT_EVENTUALLY_EQ(fixture.container.read(endFeedLinesProvider), 14);
  control->plusButton()->click();
  ASSERT_EVENTUALLY_EQ(fixture.container.read(endFeedLinesProvider), 15);
  EXPECT_FALSE(control->plusButton()->isEnabled());
  ASSERT_EVENTUALLY_EQ(preferencesFileJson(fixture.folder).value("receipt_end_feed_lines", 0), 15);
  control->minusButton()->click();
  ASSERT_EVENTUALLY_EQ(fixture.container.read(endFeedLinesProvider), 14);
}

TEST(ReceiptLayoutSettings, AColumnTitleIsStoredTrimmedAndShownTrimmed) {
  SettingsScreenFixture fixture;
  writePreferencesFile(fixture.folder, R"({"shop_receipt_show_price": true})");
  fixture.loadProfile();
  auto* layout = fixture.show(new ReceiptLayoutSection(fixture.container));
  ReceiptColumnNameField* price = layout->columnField("Price column");
  ASSERT_TRUE(price);
  ASSERT_TRUE(price->isEnabled());
  price->setFocus();
  // Selecting the old title lets the typed text replace it instead of adding to it.
  price->selectAll();
  QTest::keyClicks(price, "  Rate  ");
  // Return commits the field, which then shows the trimmed value the profile holds, not the typed
  // spaces.
  QTest::keyClick(price, Qt::Key_Return);
  ASSERT_EVENTUALLY_EQ(fixture.container.read(shopProfileProvider).receiptColPrice, QStringLiteral("Rate"));
  ASSERT_EVENTUALLY_EQ(price->text(), QStringLiteral("Rate"));
  ASSERT_EVENTUALLY_EQ(preferencesFileJson(fixture.folder).value("shop_receipt_col_price", ""), "Rate");
}

TEST(ReceiptLayoutSettings, AnEmptiedTitleStoresNothing) {
  SettingsScreenFixture fixture;
  fixture.loadProfile();
  auto* layout = fixture.show(new ReceiptLayoutSection(fixture.container));
  ReceiptColumnNameField* item = layout->columnField("Item column");
  item->setFocus();
  item->clear();
  QTest::keyClick(item, Qt::Key_Return);
  // Lets a store that should not happen run before the checks, which expect the default Item and
  // no key.
  QCoreApplication::processEvents();
  EXPECT_EQ(fixture.container.read(shopProfileProvider).receiptColItem, QStringLiteral("Item"));
  EXPECT_FALSE(preferencesFileJson(fixture.folder).contains("shop_receipt_col_item"));
}

TEST(ReceiptLayoutSettings, NarrowPaperLocksTheTaxColumnOffWhateverTheProfileSays) {
  SettingsScreenFixture fixture;
  // The two stored values conflict: the profile asks for the column, and 58 mm is too narrow for
  // it.
  writePreferencesFile(fixture.folder, R"({"shop_receipt_show_tax_column": true, "paper_width_mm": 58})");
  fixture.loadProfile();
  auto* layout = fixture.show(new ReceiptLayoutSection(fixture.container));
  ASSERT_EVENTUALLY_EQ(fixture.container.read(paperWidthProvider), 58);
  SwitchTile* taxColumn = layout->switchTile("Show tax column (80mm+)");
  EXPECT_FALSE(taxColumn->isChecked());
  EXPECT_FALSE(taxColumn->toggle()->isEnabled());
  EXPECT_EQ(taxColumn->subtitle(), "Switch paper width to 80mm or wider to enable this.");
  EXPECT_FALSE(layout->columnField("Tax column")->isEnabled());
}

TEST(ReceiptLayoutSettings, TurningTheItemCountOffHidesItsLabelAndKeepsIt) {
  SettingsScreenFixture fixture;
  fixture.loadProfile();
  auto* layout = fixture.show(new ReceiptLayoutSection(fixture.container));
  layout->switchTile("Show item count on receipt")->toggle()->click();
  ASSERT_EVENTUALLY(!fixture.container.read(shopProfileProvider).receiptShowItemCount);
  // isVisibleTo asks whether the field would show if layout did, so a hidden parent cannot make
  // this pass.
  EXPECT_FALSE(layout->columnField("Item count label")->isVisibleTo(layout));
  EXPECT_EQ(fixture.container.read(shopProfileProvider).receiptItemCountLabel, QStringLiteral("Items"));
}

// The second tap comes before the first is stored: what the switch shows last is what is kept.
TEST(ReceiptLayoutSettings, ASwitchTurnedOnAndOffAtOnceStaysOff) {
  SettingsScreenFixture fixture;
  fixture.loadProfile();
  auto* layout = fixture.show(new ReceiptLayoutSection(fixture.container));
  QAbstractButton* pricesIncludeTax = layout->switchTile("Price includes tax")->toggle();
  pricesIncludeTax->click();
  pricesIncludeTax->click();
  EXPECT_FALSE(pricesIncludeTax->isChecked());
  // The file may not hold an object yet, and value() throws on anything else, so the type is
  // checked first. The default true means a missing key is not taken for off.
  const auto storedOff = [&fixture] {
    const nlohmann::json file = preferencesFileJson(fixture.folder);
    return file.is_object() && file.value("shop_prices_include_tax", true) == false;
  };
  // File and provider are checked in one condition, so both must be off in the same poll.
  ASSERT_EVENTUALLY(storedOff() && !fixture.container.read(shopProfileProvider).pricesIncludeTax);
  EXPECT_FALSE(pricesIncludeTax->isChecked());
}

TEST(ReceiptLayoutSettings, ThePreviewStandsBesideTheControlsFrom720PixelsAndAboveThemBelow) {
  SettingsScreenFixture fixture;
  auto* layout = fixture.show(new ReceiptLayoutSection(fixture.container));
  // 720 and 719 mark the boundary, and the last step from 500 to 900 checks that the preview moves
  // back beside the controls.
  for (const auto& [width, beside] : {std::pair{1000, true}, std::pair{720, true}, std::pair{719, false},
                                      std::pair{500, false}, std::pair{900, true}}) {
    layout->resize(width, 900);
    EXPECT_EQ(layout->previewBeside(), beside) << width;
  }
}

}  // namespace
}  // namespace morvado

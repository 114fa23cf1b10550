// The mouse wheel over the owner's forms, in the real window: a drop-down, a
// number box or a slider the pointer passes over while the page scrolls keeps
// its value, and nothing is stored; only a field that has the focus takes the
// wheel.
#include "core/database/app_database.h"
#include "core/database/generated/items_table.h"
#include "core/providers/core_providers.h"
#include "features/inventory/presentation/inventory_routes.h"
#include "features/inventory/presentation/item_editor.h"
#include "features/inventory/presentation/items_screen.h"
#include "features/purchases/data/purchase_order_repository.h"
#include "features/purchases/data/supplier_repository.h"
#include "features/settings/presentation/settings_catalog.h"
#include "features/settings/presentation/settings_routes.h"
#include "features/settings/presentation/settings_screen.h"
#include "support/await_task.h"
#include "support/real_window.h"
#include "support/qt_print.h"
#include "support/settle_events.h"
#include "support/visible_widgets.h"
#include "support/wait_until.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::RealWindow;
using testing::settle;

// Picks the field kinds whose value Qt lets the wheel change. A QScrollBar is itself a
// QAbstractSlider, so it is ruled out first; otherwise the bars that are meant to move with the
// page would count as fields that must keep their value.
bool takesTheWheel(const QWidget* widget) {
  if (qobject_cast<const QScrollBar*>(widget) != nullptr) return false;
  return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
         qobject_cast<const QAbstractSlider*>(widget);
}

// Gives the value as text so that all field kinds compare alike: a slider at 40 gives "40". Any
// other widget gives an empty string.
QString valueOf(const QWidget* field) {
  if (const auto* text = qobject_cast<const QLineEdit*>(field)) return text->text();
  if (const auto* combo = qobject_cast<const QComboBox*>(field)) return combo->currentText();
  if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(field)) return spin->text();
  if (const auto* slider = qobject_cast<const QAbstractSlider*>(field)) return QString::number(slider->value());
  return {};
}

// Describes a field for failure messages, as in QComboBox showing "India". Because the value is
// part of the text, changedUnderTheWheel also compares two of these to see whether the field
// changed.
QString nameOf(const QWidget* field) {
  QString name = QString::fromLatin1(field->metaObject()->className());
  if (!field->objectName().isEmpty()) name += QLatin1Char('#') + field->objectName();
  if (!field->accessibleName().isEmpty()) name += QStringLiteral(" \"") + field->accessibleName() + QLatin1Char('"');
  return name + QStringLiteral(" showing \"") + valueOf(field) + QLatin1Char('"');
}

// Climbs from the parent upwards, so the innermost scroll area wins. Null means that the field
// sits on a form that has none.
QScrollArea* scrollAreaAround(QWidget* widget) {
  for (QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(up)) return area;
  }
  return nullptr;
}

// Searches the top-level windows. Visibility counts because a closed editor may still exist as an
// object, and callers take null to mean that it has closed.
ItemEditor* shownItemEditor() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* editor = dynamic_cast<ItemEditor*>(window); editor && editor->isVisible()) return editor;
  }
  return nullptr;
}

// Reads the raw file, so a change to any setting shows up without naming the setting. A file that
// cannot be opened gives an empty array.
QByteArray storedPreferences(const RealWindow& window) {
  QFile file(window.folder().preferencesFile());
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

// Hidden and disabled fields are left out, as the pointer cannot change them. The entries are
// QPointers because a form may delete fields while the test runs, and these then turn null instead
// of dangling.
std::vector<QPointer<QWidget>> wheelFieldsOf(QWidget* form) {
  std::vector<QPointer<QWidget>> fields;
  for (QWidget* widget : form->findChildren<QWidget*>()) {
    if (takesTheWheel(widget) && widget->isVisible() && widget->isEnabled()) fields.emplace_back(widget);
  }
  return fields;
}

class WheelOverFields : public ::testing::TestWithParam<QSize> {
 protected:
  // Spins the wheel two notches down over each field in turn, the pointer held still as the page moves under
  // it. Gives the fields whose value changed; `scrolled` tells whether any notch moved the page.
  QStringList changedUnderTheWheel(const std::vector<QPointer<QWidget>>& fields, bool* scrolled = nullptr) {
    // An empty list would give an empty result, which callers read as success. It is an EXPECT
    // because an ASSERT cannot return from a function that gives a value.
    EXPECT_FALSE(fields.empty()) << "no field to turn the wheel over";
    QStringList changed;
    for (const QPointer<QWidget>& field : fields) {
      if (!field || !field->isVisible()) continue;
      const QString before = nameOf(field);
      QScrollArea* page = scrollAreaAround(field);
      // The field has to be in view for the wheel to reach it. This may scroll the page itself, so
      // the offset is read only afterwards and the test's own scrolling is not taken for the
      // wheel's.
      if (page) page->ensureWidgetVisible(field);
      settle();
      const int offset = page ? page->verticalScrollBar()->value() : 0;
      window.turnWheel(field, -2);
      // Only ever set to true, so one flag can gather the answer over several pages.
      if (page && scrolled && page->verticalScrollBar()->value() != offset) *scrolled = true;
      settle();
      // The field is checked again because it may have been deleted meanwhile. A change reads like
      // QComboBox showing "India" -> "US".
      if (field && nameOf(field) != before) changed << before + QStringLiteral(" -> \"") + valueOf(field) + '"';
    }
    return changed;
  }

  // GoogleTest sets the parameter before it builds the fixture, so it can be used here. Each test
  // gets a window of its own.
  RealWindow window{GetParam()};
};

TEST_P(WheelOverFields, EverySettingsPageScrollsAndKeepsItsValues) {
  ASSERT_TRUE(window.ready());
  window.go(settingsLocation());
  auto* hub = window.pageAs<SettingsScreen>();
  ASSERT_NE(hub, nullptr);
  // What opening the pages stores (their defaults) is stored before the wheel turns.
  for (const SettingsCategoryEntry& category : settingsCategories()) {
    hub->selectCategory(category.number);
    settle();
  }
  settle();
  const QByteArray stored = storedPreferences(window);
  bool scrolled = false;
  for (const SettingsCategoryEntry& category : settingsCategories()) {
    SCOPED_TRACE(category.titleKey.toStdString());
    hub->selectCategory(category.number);
    settle();
    // Collected anew for each category, once its page has settled. A page without such fields is
    // skipped, since changedUnderTheWheel fails on an empty list.
    const std::vector<QPointer<QWidget>> fields = wheelFieldsOf(hub->contentScroll()->widget());
    if (!fields.empty()) EXPECT_EQ(changedUnderTheWheel(fields, &scrolled), QStringList());
  }
  // Guards against an empty success: a wheel that reached nothing would leave every value alone
  // too.
  EXPECT_TRUE(scrolled) << "the wheel never moved a settings page";
  settle();
  EXPECT_EQ(QString::fromUtf8(storedPreferences(window)), QString::fromUtf8(stored)) << "a setting was stored";
}

TEST_P(WheelOverFields, TheShopProfileKeepsItsCountryUnlessTheDropDownHasTheFocus) {
  ASSERT_TRUE(window.ready());
  window.push(shopProfileLocation());
  QWidget* form = window.page();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(changedUnderTheWheel(wheelFieldsOf(form)), QStringList());

  // The country box is recognised by its entries, being the one that offers India.
  QComboBox* country = nullptr;
  for (auto* combo : form->findChildren<QComboBox*>()) {
    if (combo->findText(QStringLiteral("India")) >= 0) country = combo;
  }
  ASSERT_NE(country, nullptr);
  ASSERT_EQ(country->currentText(), QStringLiteral("India"));
  // The counterpart to the check above: with the focus, one notch down moves from India to the
  // next entry, US. It also shows that the wheel events do reach the box.
  country->setFocus(Qt::TabFocusReason);
  window.turnWheel(country, -1);
  EXPECT_EQ(country->currentText(), QStringLiteral("US")) << "a focused drop-down takes the wheel";
}

TEST_P(WheelOverFields, TheItemEditorKeepsTheCategoryItSaves) {
  ASSERT_TRUE(window.ready());
  const std::shared_ptr<AppDatabase> db = window.container().read(appDatabaseProvider);
  const std::vector<Item> items = testing::await(db->select(db->items()).get());
  ASSERT_FALSE(items.empty());
  // A copy of the row as it was before editing, to compare with the saved one.
  const Item item = items.front();
  window.go(itemsLocation());
  auto* screen = window.pageAs<ItemsScreen>();
  ASSERT_NE(screen, nullptr);
  screen->editItem(item);
  ItemEditor* editor = nullptr;
  ASSERT_EVENTUALLY((editor = shownItemEditor()) != nullptr);
  // Waits until there is more than one category; with a single entry the wheel would have nothing
  // to change to.
  ASSERT_EVENTUALLY(editor->categoryBox()->count() > 1);
  EXPECT_EQ(changedUnderTheWheel(wheelFieldsOf(editor)), QStringList());
  QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
  ASSERT_EVENTUALLY(shownItemEditor() == nullptr);
  // Read back from the database once the editor has closed, so the comparison covers what was
  // saved and not just what the form showed.
  const Item saved = testing::await(db->select(db->items()).where(db->items().id.equals(item.id)).getSingle());
  EXPECT_EQ(saved.categoryId, item.categoryId);
  EXPECT_EQ(saved.sellUnit, item.sellUnit);
}

TEST_P(WheelOverFields, TheExpenseDialogKeepsItsChoices) {
  ASSERT_TRUE(window.ready());
  window.push(QStringLiteral("/expenses"));
  QAbstractButton* add = testing::visibleButton(window.page(), QStringLiteral("Add expense"));
  ASSERT_NE(add, nullptr);
  add->click();
  QDialog* dialog = nullptr;
  ASSERT_EVENTUALLY((dialog = testing::visibleDialog<QDialog>()) != nullptr);
  EXPECT_EQ(changedUnderTheWheel(wheelFieldsOf(dialog)), QStringList());
}

// The owner's other forms, opened as she opens them: the page, or the dialog its button opens.
struct OwnerForm {
  const char* location;
  const char* button;  // none: the page is the form
};

TEST_P(WheelOverFields, TheOwnersFormsKeepWhatTheyShow) {
  ASSERT_TRUE(window.ready());
  // The supplier is stored before the forms are listed: its id goes into the address of its page,
  // and the purchase order is created for it.
  const std::int64_t supplier = testing::await(window.container().read(supplierRepositoryProvider)
                                                   ->save({.name = QStringLiteral("Sharma Traders"),
                                                           .phone = QStringLiteral("98400 12345")}));
  testing::await(window.container().read(purchaseOrderRepositoryProvider)->create(supplier));
  const QString supplierPage = QStringLiteral("/suppliers/") + QString::number(supplier);
  const std::vector<std::pair<QString, const char*>> forms = {
      {QStringLiteral("/suppliers"), "Add supplier"},
      {supplierPage, "Record payment"},
      {QStringLiteral("/customers/new"), nullptr},
      {QStringLiteral("/staff"), "Add staff"},
      {QStringLiteral("/purchase-orders"), "Invoice no. / notes"},
  };
  for (const auto& [location, button] : forms) {
    SCOPED_TRACE(location.toStdString() + " " + (button ? button : "page"));
    window.push(location);
    // The page itself is the form unless a button is named; then the dialog that the button opens
    // takes its place.
    QWidget* form = window.page();
    ASSERT_NE(form, nullptr);
    if (button != nullptr) {
      QAbstractButton* opens = nullptr;
      ASSERT_EVENTUALLY((opens = testing::visibleButton(window.page(), QString::fromLatin1(button))) != nullptr);
      opens->click();
      QDialog* dialog = nullptr;
      ASSERT_EVENTUALLY((dialog = testing::visibleDialog<QDialog>()) != nullptr);
      form = dialog;
    }
    settle();
    // The text fields too: the wheel over them scrolls the page and leaves every field as it was.
    std::vector<QPointer<QWidget>> fields = wheelFieldsOf(form);
    for (QLineEdit* field : form->findChildren<QLineEdit*>()) {
      // Spin boxes and editable drop-downs hold a line edit of their own. Those are left out
      // because the box around them is already in the list.
      if (field->isVisible() && qobject_cast<QAbstractSpinBox*>(field->parentWidget()) == nullptr &&
          qobject_cast<QComboBox*>(field->parentWidget()) == nullptr) {
        fields.emplace_back(field);
      }
    }
    EXPECT_EQ(changedUnderTheWheel(fields), QStringList());
    if (button != nullptr) {
      // The dialog has to be gone before the page is popped and the next form opened; otherwise
      // the next search for a visible dialog could find this one.
      window.typeKey(Qt::Key_Escape);
      ASSERT_EVENTUALLY(testing::visibleDialog<QDialog>() == nullptr);
    }
    window.router().pop();
    settle();
  }
}

// Every test runs at both sizes. The lower window leaves less room, so more of a form has to
// scroll.
INSTANTIATE_TEST_SUITE_P(Screens, WheelOverFields, ::testing::Values(QSize(1366, 768), QSize(1024, 600)),
                         testing::windowSizeName);

}  // namespace
}  // namespace morvado

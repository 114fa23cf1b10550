/*
 * Checks the HSN search dialog in two ways: driven directly, by typing into its field and
 * comparing the results with the list, and opened through show as a coroutine whose result arrives
 * after a click. The second way waits with ASSERT_EVENTUALLY, because the coroutine and the test
 * take turns in the event loop.
 */
#include "features/inventory/presentation/widgets/hsn_search_dialog.h"
#include "core/utils/run_task.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace morvado {
namespace {

QStringList codesOf(const std::vector<HsnInfo>& entries) {
  QStringList codes;
  for (const HsnInfo& entry : entries) codes << entry.code;
  return codes;
}

TEST(HsnSearchDialog, NarrowsByCodeOrDescriptionAsTyped) {
  const struct {
    const char* typed;
    QStringList codes;
  } cases[] = {
      {"04", {"0401", "0402", "0405", "0406"}},
      {"WaTeR", {"2201", "2202"}},
      {"zzz", {}},
      {"sugar", {"0402", "1701", "2202"}},
  };
  HsnSearchDialog dialog;
  EXPECT_EQ(dialog.results().size(), 21u);
  // One dialog serves the cases in turn, so each text must be searched in the whole table again
  // and not in the results left by the one before: zzz leaves none, yet sugar then finds three.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.typed);
    dialog.searchField()->setText(test.typed);
    EXPECT_EQ(codesOf(dialog.results()), test.codes);
    EXPECT_EQ(dialog.list()->count(), test.codes.size());
  }
  EXPECT_FALSE(dialog.showsNoMatch());
  dialog.searchField()->setText("zzz");
  EXPECT_TRUE(dialog.showsNoMatch());
  dialog.searchField()->clear();
  EXPECT_EQ(dialog.list()->count(), 21);
  EXPECT_EQ(dialog.list()->item(0)->text(), "0401 - Milk and cream, not concentrated\nGST Slab: 0.0%");
}

TEST(HsnSearchDialog, BlanksAreSearchedAsTyped) {
  HsnSearchDialog dialog;
  dialog.searchField()->setText(" ");
  // "Rice" is the one description without a blank.
  EXPECT_EQ(dialog.results().size(), 20u);
  EXPECT_FALSE(codesOf(dialog.results()).contains("1006"));
}

// Takes visible dialogs only, so one that is closed but not yet deleted is passed over.
HsnSearchDialog* shownDialog() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<HsnSearchDialog*>(window); dialog && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

TEST(HsnSearchDialog, APickGivesTheEntryAndClosingGivesNone) {
  QWidget editor;
  editor.show();
  // The outer optional tells whether show has returned, the inner one whether an entry was picked;
  // closing gives a set outer and an empty inner.
  std::optional<std::optional<HsnInfo>> picked;
  auto run = [](QPointer<QWidget> context, std::optional<std::optional<HsnInfo>>* out) -> Task<void> {
    *out = co_await HsnSearchDialog::show(context);
  };
  spawn(run(&editor, &picked));
  ASSERT_EVENTUALLY(shownDialog() != nullptr);
  shownDialog()->searchField()->setText("8703");
  emit shownDialog()->list()->itemClicked(shownDialog()->list()->item(0));
  ASSERT_EVENTUALLY(picked.has_value());
  ASSERT_TRUE(picked->has_value());
  EXPECT_EQ(picked->value().code, "8703");
  EXPECT_EQ(picked->value().gstRate, 28);

  // Without this reset the wait for the second result would be met at once by the first.
  picked.reset();
  spawn(run(&editor, &picked));
  ASSERT_EVENTUALLY(shownDialog() != nullptr);
  EXPECT_EQ(shownDialog()->results().size(), 21u);  // every opening starts afresh
  shownDialog()->findChild<QToolButton*>("close")->click();
  ASSERT_EVENTUALLY(picked.has_value());
  EXPECT_FALSE(picked->has_value());
}

}  // namespace
}  // namespace morvado

/*
 * Drives the payment methods page through its delete icons, name field and add button. The first
 * test repeats one run for three spellings of Cash and checks that the page, the snack bar and the
 * stored list agree; the second feeds names into the field and follows what the list takes. Both
 * wait for the list to load before acting.
 */
#include "features/settings/data/payment_methods_notifier.h"
#include "features/settings/presentation/payment_settings_screen.h"
#include "settings/settings_screen_fixture.h"
#include "settings/stored_preferences.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::preferencesFileJson;
using testing::SettingsScreenFixture;
using testing::writePreferencesFile;

TEST(PaymentSettingsScreen, CashInAnyLetterCaseStaysWhileOthersGo) {
  for (const char* cash : {"Cash", "CASH", "cash"}) {
    SettingsScreenFixture fixture;
    writePreferencesFile(fixture.folder, QByteArray(R"({"payment_methods": [")") + cash + R"(", "Card", "UPI"]})");
    auto* screen = fixture.show(new PaymentSettingsScreen(fixture.container));
    ASSERT_EVENTUALLY_EQ(screen->methodsShown(), (QStringList{cash, "Card", "UPI"}));
    // What the page says is what its delete icons do.
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("paymentMethodsNote"))->text(),
              QStringLiteral("These methods appear on the full checkout screen and in the cart (Quick pay). Cash "
                             "cannot be removed; you can add more (e.g. GPay, Wallet)."));

    screen->deleteButton(cash)->click();
    ASSERT_EVENTUALLY_EQ(fixture.snackBarText(), PaymentSettingsScreen::kCashProtected);
    // A wrongly started removal gets a chance to run here; without it the unchanged list would
    // prove little.
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->methodsShown(), (QStringList{cash, "Card", "UPI"}));

    screen->deleteButton("Card")->click();
    ASSERT_EVENTUALLY_EQ(screen->methodsShown(), (QStringList{cash, "UPI"}));
    // Comparing dumped text checks the order as well: for the first spelling it must read
    // ["Cash","UPI"].
    ASSERT_EVENTUALLY_EQ(preferencesFileJson(fixture.folder)["payment_methods"].dump(),
                         nlohmann::json({cash, "UPI"}).dump());
  }
}

TEST(PaymentSettingsScreen, AddsTrimmedNamesOnceAndNothingForBlanks) {
  SettingsScreenFixture fixture;
  auto* screen = fixture.show(new PaymentSettingsScreen(fixture.container));
  ASSERT_EVENTUALLY_EQ(screen->methodsShown(), (QStringList{"Cash", "Card", "UPI"}));

  screen->methodField()->setText(QStringLiteral("   "));
  screen->addButton()->click();
  // A blank name is refused and left in the field, unlike the names below, which clear it even
  // when already listed.
  EXPECT_EQ(screen->methodField()->text(), "   ");

  // The first is trimmed to GPay, the second is then an exact duplicate and is dropped, and the
  // third differs in letter case and is added.
  for (const char* typed : {"  GPay ", "GPay", "gpay"}) {
    screen->methodField()->setText(QString::fromLatin1(typed));
    screen->addButton()->click();
    EXPECT_TRUE(screen->methodField()->text().isEmpty());
  }
  ASSERT_EVENTUALLY_EQ(screen->methodsShown(), (QStringList{"Cash", "Card", "UPI", "GPay", "gpay"}));
}

}  // namespace
}  // namespace morvado

/*
 * Checks how the payment method list is loaded, changed and stored through its notifier. Tests
 * prepare the preferences, run the changes as tasks, then look at the list or error held in the
 * provider and, in most cases, at what the file holds afterwards. Some hold the file back to start
 * changes while the list is still loading, and two cover the error state, for a list of the wrong
 * type and for a failed write.
 */
#include "features/settings/data/payment_methods_notifier.h"

#include "core/providers/core_providers.h"
#include "core/utils/run_task.h"
#include "settings/stored_preferences.h"
#include "support/temp_app_folder.h"

#include <gtest/gtest.h>

namespace morvado {
namespace {

using testing::TempAppFolder;

// Without a value this gives an empty list, so a comparison with named methods fails plainly.
QStringList shown(ProviderContainer& container) { return container.read(paymentMethodsProvider).valueOr({}); }

std::optional<QStringList> storedList(ProviderContainer& container) {
  return container.read(preferencesProvider)->getStringList("payment_methods");
}

TEST(PaymentMethods, BuiltInListIsShownButNotStoredUntilTheFirstChange) {
  TempAppFolder folder;
  testing::HeldPreferencesFile held(folder);
  ProviderContainer container(folder.overrides());
  auto methods = container.notifier(paymentMethodsProvider);
  EXPECT_TRUE(container.read(paymentMethodsProvider).isLoading());
  held.release("{}");

  // Cash is already in the built-in list, so nothing changes and nothing is stored.
  runTaskToCompletion(methods->addMethod("Cash"));
  EXPECT_EQ(shown(container), QStringList({"Cash", "Card", "UPI"}));
  EXPECT_FALSE(storedList(container).has_value());

  // Names are compared exactly, so this one is new, and the first real change stores the built-in
  // names along with it.
  runTaskToCompletion(methods->addMethod("cash"));
  EXPECT_EQ(shown(container), QStringList({"Cash", "Card", "UPI", "cash"}));
  EXPECT_EQ(testing::reopenedPreferences(folder)->getStringList("payment_methods"),
            QStringList({"Cash", "Card", "UPI", "cash"}));
}

TEST(PaymentMethods, RemoveTakesOutEveryExactlyEqualEntry) {
  TempAppFolder folder;
  testing::writePreferencesFile(folder, R"({"payment_methods": ["Card", "Cash", "Card", "card", "Card "]})");
  ProviderContainer container(folder.overrides());
  runTaskToCompletion(container.notifier(paymentMethodsProvider)->removeMethod("Card"));
  EXPECT_EQ(shown(container), QStringList({"Cash", "card", "Card "}));
  EXPECT_EQ(testing::reopenedPreferences(folder)->getStringList("payment_methods"),
            QStringList({"Cash", "card", "Card "}));
}

// Changes started while the list loads, and without waiting for each other, all land on the loaded list.
TEST(PaymentMethods, ChangesStartedTogetherDuringTheLoadAllApplyToTheStoredList) {
  TempAppFolder folder;
  testing::HeldPreferencesFile held(folder);
  ProviderContainer container(folder.overrides());
  auto methods = container.notifier(paymentMethodsProvider);
  spawn(methods->addMethod("GPay"));
  spawn(methods->removeMethod("Paytm"));
  // Only the last task is awaited, so its end must come after the two spawned ones. The loaded
  // Cash, Paytm becomes Cash, Paytm, GPay, then Cash, GPay, then Cash, GPay, PhonePe.
  Task<void> lastChange = methods->addMethod("PhonePe");
  held.release(R"({"payment_methods": ["Cash", "Paytm"]})");
  runTaskToCompletion(std::move(lastChange));
  EXPECT_EQ(shown(container), QStringList({"Cash", "GPay", "PhonePe"}));
  EXPECT_EQ(testing::reopenedPreferences(folder)->getStringList("payment_methods"),
            QStringList({"Cash", "GPay", "PhonePe"}));
}

TEST(PaymentMethods, AnUnreadableListStaysAnErrorAndIsNeverOverwritten) {
  TempAppFolder folder;
  // A string where a list belongs makes the load fail; both changes below must then leave the
  // bytes as they are.
  testing::writePreferencesFile(folder, R"({"payment_methods": "Cash, Card"})");
  const QByteArray before = testing::preferencesFileText(folder);
  ProviderContainer container(folder.overrides());
  auto methods = container.notifier(paymentMethodsProvider);
  runTaskToCompletion(methods->addMethod("GPay"));
  runTaskToCompletion(methods->removeMethod("Cash"));
  EXPECT_TRUE(container.read(paymentMethodsProvider).hasError());
  EXPECT_FALSE(container.read(paymentMethodsProvider).hasValue());
  EXPECT_EQ(testing::preferencesFileText(folder), before);
}

TEST(PaymentMethods, AFailedWritePutsTheHolderInTheErrorState) {
  TempAppFolder folder;
  ProviderContainer container({preferencesProvider.overrideWithValue(testing::unwritablePreferences(folder))});
  // The failure shows in the provider's state, not as an exception from the task.
  EXPECT_NO_THROW(runTaskToCompletion(container.notifier(paymentMethodsProvider)->addMethod("GPay")));
  EXPECT_TRUE(container.read(paymentMethodsProvider).hasError());
}

}  // namespace
}  // namespace morvado

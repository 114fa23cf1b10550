/*
 * Defines register entry points that open nothing: the payment calls report that no bill was
 * saved, the dialog functions return at once, and the two mode views are centred labels. The add
 * flow gets fixed answers from a small prompts class.
 */
#include "features/billing/presentation/register_dialogs.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace morvado {

namespace {

// Answers without asking the user. The host counts as shown for as long as it exists, even while
// it is hidden.
class PendingPrompts : public AddItemPrompts {
 public:
  explicit PendingPrompts(QWidget* host) : host_(host) {}

  bool stillShown() const override { return !host_.isNull(); }
  Task<std::optional<std::vector<CartModifier>>> pickItemModifiers(Item, std::vector<ItemModifier>) override {
    // An empty list is still an answer, namely no add-ons; it differs from nullopt, which the
    // quantity question below returns to say there is no entry.
    co_return std::vector<CartModifier>{};
  }
  Task<std::optional<QtyEntry>> showQtyEntryDialog(Item, std::vector<ItemPricePreset>) override {
    co_return std::nullopt;
  }

 private:
  QPointer<QWidget> host_;
};

// The label belongs to the given parent, which deletes it.
QWidget* pendingPanel(const QString& name, QWidget* parent) {
  auto* panel = new QLabel(name, parent);
  panel->setAlignment(Qt::AlignCenter);
  return panel;
}

}  // namespace

// The co_return makes this a coroutine, so callers get a task to await and read false from it.
Task<bool> performBillingQuickPay(QWidget*, ProviderContainer&, QString) { co_return false; }
Task<bool> openCheckoutPage(QWidget*, ProviderContainer&) { co_return false; }
void showBillDiscountDialog(QWidget*, ProviderContainer&) {}
std::shared_ptr<AddItemPrompts> registerAddItemPrompts(QWidget* host, ProviderContainer&) {
  return std::make_shared<PendingPrompts>(host);
}

QWidget* createQuickEntryView(ProviderContainer&, QWidget* parent) { return pendingPanel(QStringLiteral("Quick entry"), parent); }
QWidget* createScanModeView(ProviderContainer&, QWidget* parent) { return pendingPanel(QStringLiteral("Scan list"), parent); }
void showCustomerSheet(QWidget*, ProviderContainer&) {}

void showHoldBillDialog(QWidget*, ProviderContainer&) {}
void showRecallBillDialog(QWidget*, ProviderContainer&) {}
void showEstimateSheet(QWidget*, ProviderContainer&) {}
void showClearCartDialog(QWidget*, ProviderContainer&) {}
void showRecentBillsDialog(QWidget*, ProviderContainer&) {}

}  // namespace morvado

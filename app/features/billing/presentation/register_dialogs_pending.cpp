#include "features/billing/presentation/register_dialogs.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace morvado {

namespace {

class PendingAddItemPrompts : public AddItemPrompts {
 public:
  explicit PendingAddItemPrompts(QWidget* host) : host_(host) {}
  bool stillShown() const override { return !host_.isNull(); }
  Task<std::optional<std::vector<CartModifier>>> pickItemModifiers(Item, std::vector<ItemModifier>) override {
    co_return std::vector<CartModifier>{};
  }
  Task<std::optional<QtyEntry>> showQtyEntryDialog(Item, std::vector<ItemPricePreset>) override {
    co_return std::nullopt;
  }

 private:
  QPointer<QWidget> host_;
};

}  // namespace

void showManualItemDialog(QWidget*, ProviderContainer&) {}

std::shared_ptr<AddItemPrompts> registerAddItemPrompts(QWidget* host, ProviderContainer&) {
  return std::make_shared<PendingAddItemPrompts>(host);
}

Task<void> reprintBill(QWidget*, ProviderContainer&, std::int64_t) { co_return; }

Task<void> shareBillPdf(QWidget*, ProviderContainer&, std::int64_t, std::optional<QString>) { co_return; }

}  // namespace morvado

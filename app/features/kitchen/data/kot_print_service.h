// KotPrintService: turns cart lines into a kitchen slip and hands it to the
// bill printer (the only kitchen destination this register has yet): a raster
// of the PDF slip in the strict print mode, ESC/POS text in the raw mode.
//
//   co_await container.read(kotPrintServiceProvider)->printCart(lines, "T4", std::nullopt, {.kotNumber = 12});
#pragma once

#include "core/providers/provider.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/billing/data/cart_item.h"
#include "features/billing/data/order_type.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace morvado {

struct KotSlipDetails {
  std::optional<OrderType> orderType{};
  bool isAddOn = false;
  std::optional<QString> staffName{};
  std::optional<std::int64_t> kotNumber{};
};

class KotPrintService {
 public:
  explicit KotPrintService(ProviderContainer& container) : container_(container) {}

  // Nothing for no lines. Fails with the sentence for the user when no printer is connected.
  Task<void> printCart(std::vector<CartItem> lines, std::optional<QString> tableLabel, std::optional<QString> title,
                       KotSlipDetails details) const;

 private:
  ProviderContainer& container_;
};

// True when a KOT printed now would reach the kitchen: the bill printer is connected.
bool kotOutputReady(ProviderContainer& container);

inline const Provider<std::shared_ptr<KotPrintService>> kotPrintServiceProvider{
    "kotPrintServiceProvider", [](Ref& ref) { return std::make_shared<KotPrintService>(ref.container()); }};

}  // namespace morvado

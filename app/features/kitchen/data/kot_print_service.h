// KotPrintService: turns cart lines into a kitchen slip and hands it to the
// kitchen printer (kitchen_output.h): a raster of the PDF slip in the strict
// print mode, ESC/POS text in the raw mode.
//
//   co_await container.read(kotPrintServiceProvider)->printCart(lines, "T4", std::nullopt, {.kotNumber = 12});
#pragma once

#include "core/providers/provider.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/billing/data/cart_item.h"
#include "domain/order_type.h"
#include "features/hardware/data/print_job_follow.h"
#include "features/kitchen/data/kitchen_output.h"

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
  // A slip still waiting in a printer queue: taken back, as its failure is shown with "Retry"; left to
  // print once the printer is back for a slip nobody is asked to send again.
  WaitingJob whenWaiting = WaitingJob::takenBack;
  // The settings' Test KOT: a network printer that does not answer status is noted as one that never does.
  bool testsPrinterStatus = false;
};

class KotPrintService {
 public:
  explicit KotPrintService(ProviderContainer& container) : container_(container) {}

  // Nothing for no lines or a kitchen on its display only. Fails with the
  // sentence for the user when the slip cannot reach its printer, with
  // PrintNotConfirmed when the printer took it but did not confirm.
  Task<KitchenDelivery> printCart(std::vector<CartItem> lines, std::optional<QString> tableLabel, std::optional<QString> title,
                       KotSlipDetails details) const;

 private:
  ProviderContainer& container_;
};

extern const Provider<std::shared_ptr<KotPrintService>> kotPrintServiceProvider;

}  // namespace morvado

// The printer queues the pictures of the printer screens show, so that shot
// draws the lists without a printing system.
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/core_providers.h"
#include "features/hardware/data/printer_queue_client.h"

#include <QWidget>

#include <memory>

namespace morvado {

// A host that owns a container like the tool's, with two queues in place of the system's.
class ShotPrinterHost : public QWidget {
 public:
  explicit ShotPrinterHost(ProviderContainer& toolContainer);
  ~ShotPrinterHost() override;

  ProviderContainer& container() { return *container_; }

 private:
  std::unique_ptr<ProviderContainer> container_;
};

}  // namespace morvado

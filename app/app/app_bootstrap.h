// The first thing the app shows, for the whole run: it decides whether this
// device is a waiter phone, needs its shop kind chosen (first run), or is a
// register, prepares the catalogue, and shows the matching screen: the
// waiter app, the business-type picker, a splash while it works, the register
// or the start-up error screen.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "features/inventory/data/business_type.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace morvado {

struct BootstrapState {
  bool ready = false;
  bool needsBusinessType = false;
  bool waiterMode = false;
  std::optional<QString> error;
};

class AppBootstrap : public QWidget {
  Q_OBJECT

 public:
  enum class Screen { splash, businessTypePicker, register_, waiterApp, startupError };

  explicit AppBootstrap(ProviderContainer& container, QWidget* parent = nullptr);

  Screen screen() const { return shownScreen_; }
  QWidget* current() const { return current_; }
  const BootstrapState& state() const { return state_; }

 private:
  static Task<void> runInit(QPointer<AppBootstrap> self, ProviderContainer* container);
  static Task<void> runChoice(QPointer<AppBootstrap> self, ProviderContainer* container, BusinessType type);
  static Task<void> backfillWithinLimit(ProviderContainer* container);

  void init();
  void onBusinessTypeSelected(BusinessType type);
  void onWaiterModeChanged(bool active);
  void update(BootstrapState next);
  Screen screenFor(const BootstrapState& state) const;
  QWidget* build(Screen screen);

  ProviderContainer& container_;
  BootstrapState state_;
  bool choosing_ = false;
  Screen shownScreen_ = Screen::splash;
  QPointer<QWidget> current_;
  Subscription waiterMode_;
};

}  // namespace morvado

// WaiterDevicesScreen ("/waiter-devices", for those who may manage): the
// waiter devices page on the register's providers. It draws the view again
// when the waiter server's state or a setting it shows changes, at most four
// times a second (however busy the phones are), and carries out what the
// view's buttons ask.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "features/waiter/presentation/waiter_devices_view.h"

#include <QWidget>

#include <chrono>

namespace morvado {

class WaiterDevicesScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kRedrawEvery{250};

  explicit WaiterDevicesScreen(ProviderContainer& container, QWidget* parent = nullptr);

  WaiterDevicesView* view() const { return view_; }

 private:
  void scheduleRefresh();
  void refresh();

  ProviderContainer& container_;
  WaiterDevicesView* view_;
  Subscription pendingRefresh_;
  qint64 lastRefreshMillis_ = 0;
};

// The page's frame: the title bar "Waiter phones" over a scrolling column.
QWidget* waiterDevicesPage(QWidget* content, QWidget* parent);

}  // namespace morvado

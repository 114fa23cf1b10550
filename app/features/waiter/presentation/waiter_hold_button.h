// A button that tells a tap from a long press: held for half a second it runs
// `onHold` and the release is no tap.
#pragma once

#include "core/utils/clock.h"
#include "core/utils/subscription.h"

#include <QPushButton>

#include <functional>
#include <memory>

namespace morvado {

class WaiterHoldButton : public QPushButton {
 public:
  static constexpr std::chrono::milliseconds kHoldTime{500};

  WaiterHoldButton(std::shared_ptr<Clock> clock, std::function<void()> onTap, std::function<void()> onHold,
                   QWidget* parent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::shared_ptr<Clock> clock_;
  std::function<void()> onTap_;
  std::function<void()> onHold_;
  Subscription hold_;
  bool held_ = false;
};

}  // namespace morvado

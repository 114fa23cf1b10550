// DampedScrollView: the vertical scroll area of long pages. One mouse-wheel
// notch moves the page by exactly one step, however fast the wheel spins; a
// notch that the page cannot follow (already at its end) is left to whatever
// encloses the view. It never scrolls past its ends.
//
//   auto* page = new DampedScrollView(content, 160, nullptr, this);   // dashboard, reports, settings
//   auto* form = new DampedScrollView(content, 80, scroll, this);      // with the page's own controller
#pragma once

#include "core/widgets/scroll_controller.h"

#include <QScrollArea>

#include <memory>
#include <optional>

namespace morvado {

class DampedScrollView : public QScrollArea {
  Q_OBJECT

 public:
  // Without a `controller`, the view makes its own.
  DampedScrollView(QWidget* child, double step, std::shared_ptr<ScrollController> controller = nullptr,
                   QWidget* parent = nullptr);
  ~DampedScrollView() override;

  double step() const { return step_; }
  const std::shared_ptr<ScrollController>& controller() const { return controller_; }

 protected:
  void wheelEvent(QWheelEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  static constexpr double kDragFactor = 0.2;

  double step_;
  // Where a drag began: the pointer's height and the offset then.
  std::optional<std::pair<double, double>> dragStart_;
  std::shared_ptr<ScrollController> controller_;
};

}  // namespace morvado

// ScrollController: a page's handle on the scroll position of the view that
// shows it. A page may keep one across views; while no view uses it, it has
// no clients and moving it does nothing.
//
//   auto scroll = std::make_shared<ScrollController>();
//   auto* view = new DampedScrollView(content, 160, scroll, this);
//   scroll->jumpTo(scroll->minScrollExtent());   // back to the top
#pragma once

#include <QPointer>
#include <QScrollBar>

namespace morvado {

class ScrollController {
 public:
  bool hasClients() const { return !bar_.isNull(); }
  double offset() const { return hasClients() ? bar_->value() : 0; }
  double minScrollExtent() const { return hasClients() ? bar_->minimum() : 0; }
  double maxScrollExtent() const { return hasClients() ? bar_->maximum() : 0; }
  // Moves at once, within the extents.
  void jumpTo(double offset);

  // The view that shows the page attaches its scroll bar.
  void attach(QScrollBar* bar) { bar_ = bar; }
  void detach(const QScrollBar* bar) {
    if (bar_ == bar) bar_ = nullptr;
  }

 private:
  QPointer<QScrollBar> bar_;
};

}  // namespace morvado

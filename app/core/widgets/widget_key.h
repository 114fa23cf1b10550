// WidgetKey: names one widget on screen so that other code (the onboarding
// tour) can find it and read where it is. A page attaches the key to its
// widget; the key lets go by itself when the widget is destroyed.
//
//   SpotlightTargets::billingHeader().attach(header);
//   std::optional<QRect> where = SpotlightTargets::billingHeader().rectInWindow();
//   if (!where) SpotlightTargets::billingCheckoutButton().bringIntoView();   // the cart on its own tab
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>

namespace morvado {

class WidgetKey {
 public:
  void attach(QWidget* widget) { widget_ = widget; }
  QWidget* widget() const { return widget_.data(); }

  // The widget's rectangle in its window's coordinates; none when no widget
  // carries the key or it is not laid out and visible yet.
  std::optional<QRect> rectInWindow() const;
  // Shows the widget where its page keeps it out of sight: the page of each
  // stack it lies on becomes the current one, and scroll areas scroll to it.
  void bringIntoView() const;

 private:
  QPointer<QWidget> widget_;
};

}  // namespace morvado

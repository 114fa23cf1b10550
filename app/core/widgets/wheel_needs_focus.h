// A drop-down, a number box or a slider takes the mouse wheel only while it has
// the focus; otherwise the notch goes on to what encloses it, so a page scrolled
// with the pointer over its fields scrolls and keeps their values. The wheel no
// longer gives such a field the focus; a click or Tab does.
//
//   new WheelNeedsFocus(this);   // once, by the app's root: it watches every widget
#pragma once

#include <QObject>

namespace morvado {

class WheelNeedsFocus : public QObject {
 public:
  explicit WheelNeedsFocus(QObject* owner);
  ~WheelNeedsFocus() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace morvado

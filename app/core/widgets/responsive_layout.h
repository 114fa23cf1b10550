// ResponsiveLayout: the wide layout (side rail) or the compact one (bottom
// bar, below 720 logical pixels of window width), and the page padding for
// the window's width. Screens ask again when they are resized.
//
//   layout->setContentsMargins(ResponsiveLayout::screenPadding(this));
//   if (ResponsiveLayout::isCompact(this)) showBottomBar();
#pragma once

#include <QMargins>

class QWidget;

namespace morvado {

class ResponsiveLayout {
 public:
  ResponsiveLayout() = delete;

  static constexpr int kCompactBelowWidth = 720;

  // By the width of the window that holds `context`.
  static bool isCompact(const QWidget* context);
  static QMargins screenPadding(const QWidget* context);

  static bool isCompactWidth(int windowWidth) { return windowWidth < kCompactBelowWidth; }
  static QMargins screenPaddingForWidth(int windowWidth);
};

}  // namespace morvado

/*
 * Picks the compact layout and the page margins by the width of the top-level window, not that of
 * the widget asking.
 */
#include "core/widgets/responsive_layout.h"

#include <QWidget>

namespace morvado {

namespace {

int windowWidth(const QWidget* context) { return context->window()->width(); }

}  // namespace

bool ResponsiveLayout::isCompact(const QWidget* context) { return isCompactWidth(windowWidth(context)); }

QMargins ResponsiveLayout::screenPadding(const QWidget* context) { return screenPaddingForWidth(windowWidth(context)); }

QMargins ResponsiveLayout::screenPaddingForWidth(int width) {
  // Upper bounds are exclusive: 599 gets the tightest margins, 600 to 719 the middle ones, 720 the
  // widest.
  if (width < 600) return {12, 12, 12, 16};
  if (width < kCompactBelowWidth) return {16, 14, 16, 20};
  return {20, 16, 20, 24};
}

}  // namespace morvado

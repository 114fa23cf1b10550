/*
 * Checks how far wheel turns move a DampedScrollView, when it leaves a turn to the area around it,
 * and how a shared ScrollController behaves as views come and go; a last test covers the width
 * limits of ResponsiveLayout. The wheel tests show a real window, let its events run so that the
 * scroll range is known, then send turns through the window system and read the scroll bar's
 * value.
 */
#include "core/widgets/damped_scroll_view.h"
#include "core/widgets/responsive_layout.h"

#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

namespace morvado {
namespace {

// The minimum height is what creates a scroll range: 2000 in a window 500 high leaves about 1500
// to scroll.
QWidget* tallContent(int height) {
  auto* content = new QWidget;
  content->setMinimumHeight(height);
  return content;
}

// One notch (or a fast spin with a large delta) as the mouse sends it: through
// the window, to whatever lies under the pointer, passed on where not taken.
void turnWheel(QWidget* over, int angleDeltaY) {
  // The window must have been shown before this, since a widget has no windowHandle() until its
  // native window exists.
  QWidget* window = over->window();
  const QPoint inWindow = over->mapTo(window, QPoint(10, 10));
  QWindowSystemInterface::handleWheelEvent(window->windowHandle(), QPointF(inWindow),
                                           QPointF(window->mapToGlobal(inWindow)), QPoint(), QPoint(0, angleDeltaY));
  // Window system events may be queued; flushing delivers this one before the function returns, so
  // the caller can read the new offset at once.
  QWindowSystemInterface::flushWindowSystemEvents();
}

class DampedScrolling : public ::testing::Test {
 protected:
  // The window is declared before the view and so already exists when it becomes the view's
  // parent. As the parent it also deletes the view, which is why a plain pointer is enough.
  DampedScrolling() : view(new DampedScrollView(tallContent(2000), 160, nullptr, &window)) {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window.resize(400, 500);
    window.show();
    // Lets the show and layout events run; before them the scroll bar has no dependable maximum.
    QCoreApplication::processEvents();
  }
  int offset() const { return view->verticalScrollBar()->value(); }
  int maximum() const { return view->verticalScrollBar()->maximum(); }

  QWidget window;
  DampedScrollView* view;
};

TEST_F(DampedScrolling, OneNotchMovesExactlyOneStep) {
  ASSERT_GT(maximum(), 1000);
  turnWheel(view->viewport(), -120);
  EXPECT_EQ(offset(), 160);
  turnWheel(view->viewport(), -120);
  EXPECT_EQ(offset(), 320);
  turnWheel(view->viewport(), 120);
  EXPECT_EQ(offset(), 160);
}

// Only the direction of a turn counts, not its size: ten notches in one event (-1200) and an
// eighth of a notch (-15) each move 160.
TEST_F(DampedScrolling, AFastSpinMovesOneStepPerEvent) {
  turnWheel(view->viewport(), -1200);
  EXPECT_EQ(offset(), 160);
  turnWheel(view->viewport(), -15);  // a fine-grained wheel's small delta
  EXPECT_EQ(offset(), 320);
}

TEST_F(DampedScrolling, ANotchStopsExactlyAtTheEnds) {
  // With 50 left to the end, a step of 160 is cut to 50; going up from 30 it stops at 0 instead of
  // -130.
  view->controller()->jumpTo(maximum() - 50);
  turnWheel(view->viewport(), -120);
  EXPECT_EQ(offset(), maximum());
  view->controller()->jumpTo(30);
  turnWheel(view->viewport(), 120);
  EXPECT_EQ(offset(), 0);
}

// The inner view steps by 80 and the outer by 160, so the offsets tell which of the two took a
// turn.
TEST_F(DampedScrolling, AtTheEndTheNotchIsLeftToTheEnclosingScrollArea) {
  QWidget page;
  auto* outerContent = tallContent(3000);
  auto* outerLayout = new QVBoxLayout(outerContent);
  auto* inner = new DampedScrollView(tallContent(1000), 80);
  inner->setFixedHeight(300);
  outerLayout->addWidget(inner);
  outerLayout->addStretch();
  auto* outer = new DampedScrollView(outerContent, 160, nullptr, &page);
  auto* pageLayout = new QVBoxLayout(&page);
  pageLayout->addWidget(outer);
  page.resize(400, 600);
  page.show();
  QCoreApplication::processEvents();

  turnWheel(inner->viewport(), 120);  // both at the top already
  EXPECT_EQ(inner->verticalScrollBar()->value(), 0);
  EXPECT_EQ(outer->verticalScrollBar()->value(), 0);

  turnWheel(inner->viewport(), -120);  // the inner list takes what it can follow
  EXPECT_EQ(inner->verticalScrollBar()->value(), 80);
  EXPECT_EQ(outer->verticalScrollBar()->value(), 0);

  // At its end the inner view cannot move further down, so the same turn it took before must now
  // reach the outer one.
  inner->controller()->jumpTo(inner->controller()->maxScrollExtent());
  turnWheel(inner->viewport(), -120);
  EXPECT_EQ(inner->verticalScrollBar()->value(), inner->verticalScrollBar()->maximum());
  EXPECT_EQ(outer->verticalScrollBar()->value(), 160);  // the enclosing page took it
}

TEST_F(DampedScrolling, HorizontalWheelTurnsAreNotTaken) {
  const QPointF at(10, 10);
  // Sent straight to the viewport as an object of the test's own, so that its accepted flag can be
  // read afterwards.
  QWheelEvent sideways(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(120, 0), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->viewport(), &sideways);
  EXPECT_FALSE(sideways.isAccepted());
  EXPECT_EQ(offset(), 0);
}

// The page shares ownership of the controller, so it survives the window and view of the inner
// block and can be given to a second view.
TEST(DampedScrollViewController, APagesOwnControllerOutlivesTheView) {
  auto controller = std::make_shared<ScrollController>();
  {
    QWidget window;
    auto* view = new DampedScrollView(tallContent(2000), 80, controller, &window);
    window.resize(300, 300);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->controller(), controller);
    turnWheel(view->viewport(), -120);
    EXPECT_EQ(controller->offset(), 80);
  }
  EXPECT_FALSE(controller->hasClients());
  controller->jumpTo(400);  // nothing to move, nothing breaks
  // Without a view the controller reports 0: neither the old view's 80 nor the jump to 400 is
  // kept.
  EXPECT_EQ(controller->offset(), 0);

  QWidget again;
  auto* next = new DampedScrollView(tallContent(2000), 80, controller, &again);
  again.resize(300, 300);
  again.show();
  QCoreApplication::processEvents();
  controller->jumpTo(240);
  EXPECT_EQ(next->verticalScrollBar()->value(), 240);
}

TEST(ResponsiveLayout, CompactBelow720AndPaddingByWidth) {
  struct Case {
    int width;
    bool compact;
    QMargins padding;
  };
  // The widths sit on both sides of each limit: padding changes between 599 and 600 and again at
  // 720, where compact ends too. Margins read left, top, right, bottom.
  const Case cases[] = {
      {360, true, {12, 12, 12, 16}},  {599, true, {12, 12, 12, 16}},  {600, true, {16, 14, 16, 20}},
      {719, true, {16, 14, 16, 20}},  {720, false, {20, 16, 20, 24}}, {1200, false, {20, 16, 20, 24}},
  };
  for (const Case& c : cases) {
    QWidget window;
    // The child is not resized with the window, so the expected answers have to come from the
    // window's width and not from its own.
    auto* inside = new QWidget(&window);
    window.resize(c.width, 500);
    EXPECT_EQ(ResponsiveLayout::isCompact(inside), c.compact) << c.width;
    EXPECT_EQ(ResponsiveLayout::screenPadding(inside), c.padding) << c.width;
  }
}

}  // namespace
}  // namespace morvado

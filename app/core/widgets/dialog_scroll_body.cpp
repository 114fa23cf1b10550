#include "core/widgets/dialog_scroll_body.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace morvado {

namespace {

// What a dialog keeps clear of the main window's edges.
constexpr int kWindowMargin = 24;
// A body never shrinks below a few lines.
constexpr int kLeastBodyHeight = 96;

}  // namespace

DialogScrollBody::DialogScrollBody(QWidget* content, QWidget* dialog, int minimumWidth)
    : QScrollArea(dialog), minimumWidth_(minimumWidth) {
  setObjectName(QStringLiteral("dialogScrollBody"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  content->setParent(this);
  setWidget(content);
  content->installEventFilter(this);
  if (dialog != nullptr) dialog->installEventFilter(this);
}

int DialogScrollBody::bodyWidth() const {
  const QWidget* content = widget();
  return std::max({minimumWidth_, content->minimumSizeHint().width(), content->sizeHint().width()});
}

int DialogScrollBody::roomForHeight() const {
  const QWidget* dialog = window();
  const QWidget* under = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
  int room = under != nullptr && under != dialog ? under->height() : 0;
  if (const QScreen* screen = dialog->screen(); screen != nullptr) {
    const int screenHeight = screen->availableGeometry().height();
    room = room > 0 ? std::min(room, screenHeight) : screenHeight;
  }
  return std::max(kLeastBodyHeight, room - 2 * kWindowMargin);
}

QSize DialogScrollBody::sizeHint() const {
  const QWidget* content = widget();
  const int width = bodyWidth();
  const int height = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
  const int frame = 2 * frameWidth();
  const int tallest = roomForHeight();
  // A body that scrolls up and down keeps the scroll bar's width beside its rows.
  const int bar = height > tallest ? verticalScrollBar()->sizeHint().width() : 0;
  return {width + frame + bar, std::min(height, tallest) + frame};
}

QSize DialogScrollBody::minimumSizeHint() const {
  const int frame = 2 * frameWidth();
  return {bodyWidth() + frame + verticalScrollBar()->sizeHint().width(),
          std::min(kLeastBodyHeight, sizeHint().height())};
}

bool DialogScrollBody::eventFilter(QObject* watched, QEvent* event) {
  const bool grown = watched == widget() && event->type() == QEvent::LayoutRequest;
  if (grown) updateGeometry();
  // Shown, the dialog takes the room the window has (Qt gives a window two thirds of its screen at most); after
  // its own layout has taken the new hint.
  if (grown || (watched == window() && event->type() == QEvent::Show)) {
    QTimer::singleShot(0, this, [this] { growWindow(); });
  }
  return QScrollArea::eventFilter(watched, event);
}

void DialogScrollBody::growWindow() {
  QWidget* dialog = window();
  if (!dialog->isVisible() || dialog == this) return;
  const QSize wanted = dialog->sizeHint();
  const QSize grown(std::max(dialog->width(), wanted.width()),
                    std::max(dialog->height(), std::min(wanted.height(), roomForHeight())));
  if (grown == dialog->size()) return;
  dialog->resize(grown);
  // Still over the middle of the window it belongs to.
  const QWidget* under = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
  if (under != nullptr && under != dialog) {
    QRect frame = dialog->frameGeometry();
    frame.moveCenter(under->frameGeometry().center());
    dialog->move(frame.topLeft());
  }
}

}  // namespace morvado

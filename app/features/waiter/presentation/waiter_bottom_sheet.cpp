/*
 * Covers a page with a dimmed layer and a sheet at its bottom edge, and removes both on a press
 * outside or on Escape or Back. open() fits the layer to the page, and an event filter refits it
 * when the page is resized. The ways of closing meet in dismiss(), which emits closed() once and
 * schedules the deletion, so a caller must not keep the pointer beyond that.
 */
#include "features/waiter/presentation/waiter_bottom_sheet.h"

#include "core/widgets/app_theme.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr qreal kSheetRadius = 16;

}  // namespace

WaiterBottomSheet::WaiterBottomSheet(QWidget* page, double maxHeightShare)
    : QWidget(page), maxHeightShare_(maxHeightShare) {
  setObjectName(QStringLiteral("waiterBottomSheet"));
  setFocusPolicy(Qt::StrongFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // The stretch takes the free height and so pushes the sheet to the bottom.
  column->addStretch(1);
  sheet_ = new QFrame(this);
  sheet_->setObjectName(QStringLiteral("waiterSheet"));
  auto* inner = new QVBoxLayout(sheet_);
  inner->setContentsMargins(16, 8, 16, 16);
  auto* handle = new QFrame(sheet_);
  handle->setObjectName(QStringLiteral("waiterSheetHandle"));
  handle->setFixedSize(32, 4);
  handle->setStyleSheet(QStringLiteral("background: rgba(128,128,128,0.5); border-radius: 2px;"));
  inner->addWidget(handle, 0, Qt::AlignHCenter);
  content_ = new QVBoxLayout;
  inner->addLayout(content_);
  column->addWidget(sheet_);
  page->installEventFilter(this);
  hide();
}

void WaiterBottomSheet::open() {
  fitPage();
  show();
  raise();
  // Keys go to the focused widget; without this Escape and Back would not arrive here.
  setFocus();
}

void WaiterBottomSheet::dismiss() {
  // A slot on closed() may call dismiss() again; the flag stops that second round.
  if (dismissed_) return;
  dismissed_ = true;
  hide();
  emit closed();
  deleteLater();
}

void WaiterBottomSheet::fitPage() {
  if (QWidget* page = parentWidget()) {
    setGeometry(page->rect());
    // A page 800 high with a share of 0.9 gives the sheet at most 720; with less content it stays
    // lower.
    sheet_->setMaximumHeight(static_cast<int>(page->height() * maxHeightShare_));
  }
}

bool WaiterBottomSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) fitPage();
  return QWidget::eventFilter(watched, event);
}

void WaiterBottomSheet::mousePressEvent(QMouseEvent* event) {
  // A press on bare parts of the sheet also arrives here and does nothing. The base class is not
  // called, so the press does not travel on to the page beneath.
  if (!sheet_->geometry().contains(event->position().toPoint())) dismiss();
}

void WaiterBottomSheet::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
    dismiss();
    return;
  }
  QWidget::keyPressEvent(event);
}

// The sheet's own ground is painted here, under its content: the app's style
// sheet leaves frames see-through, and the menu must not show through the texts.
void WaiterBottomSheet::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, 80));
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF ground = sheet_->geometry();
  QPainterPath shape;
  // The shape reaches one radius below the sheet, where the widget's edge cuts it off: only the
  // upper corners look round.
  shape.addRoundedRect(ground.adjusted(0, 0, 0, kSheetRadius), kSheetRadius, kSheetRadius);
  painter.fillPath(shape, AppTheme::themeFor(AppTheme::isDarkAt(this)).surface);
}

}  // namespace morvado

#include "core/widgets/copyable_app_scope.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>

namespace morvado {

namespace {

// A selectable label takes the mouse press, so a click on the text of a button
// or chip would never reach it: labels on anything clickable stay plain. What
// shows the pointing hand is clickable too.
bool insideClickable(const QWidget* widget, const QWidget* root) {
  for (const QWidget* w = widget; w != nullptr && w != root; w = w->parentWidget()) {
    if (w->property(CopyableAppScope::kClickableProperty).toBool()) return true;
    if (qobject_cast<const QAbstractButton*>(w) != nullptr) return true;
    if (w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor) return true;
  }
  return false;
}

}  // namespace

CopyableAppScope::CopyableAppScope(QWidget* root) : QObject(root), root_(root) {
  qApp->installEventFilter(this);
}

bool CopyableAppScope::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Polish && root_) {
    auto* label = qobject_cast<QLabel*>(watched);
    if (label && root_->isAncestorOf(label) && !insideClickable(label, root_)) {
      label->setTextInteractionFlags(label->textInteractionFlags() | Qt::TextSelectableByMouse);
    }
  }
  return false;
}

}  // namespace morvado

#include "core/widgets/wheel_needs_focus.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace morvado {

namespace {

// A scroll bar is what the wheel is for.
bool changesWithTheWheel(const QObject* object) {
  if (qobject_cast<const QScrollBar*>(object) != nullptr) return false;
  return qobject_cast<const QComboBox*>(object) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(object) != nullptr ||
         qobject_cast<const QAbstractSlider*>(object) != nullptr;
}

bool focusIsIn(const QWidget* field) {
  const QWidget* focused = QApplication::focusWidget();
  return field->hasFocus() || (focused != nullptr && field->isAncestorOf(focused));
}

}  // namespace

WheelNeedsFocus::WheelNeedsFocus(QObject* owner) : QObject(owner) { qApp->installEventFilter(this); }

WheelNeedsFocus::~WheelNeedsFocus() { qApp->removeEventFilter(this); }

bool WheelNeedsFocus::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Polish && changesWithTheWheel(watched)) {
    auto* field = static_cast<QWidget*>(watched);
    if ((field->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) field->setFocusPolicy(Qt::StrongFocus);
  } else if (event->type() == QEvent::Wheel && changesWithTheWheel(watched) &&
             !focusIsIn(static_cast<QWidget*>(watched))) {
    // Left unaccepted, the application hands the notch to the field's parent, and so on up to the page.
    event->ignore();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace morvado

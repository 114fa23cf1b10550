#include "features/hardware/presentation/scanner_listener.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>

namespace morvado {

namespace {

constexpr qint64 kBurstGapMillis = 100;

bool isTypingIntoField() {
  QWidget* focused = QApplication::focusWidget();
  if (focused == nullptr) return false;
  if (qobject_cast<QLineEdit*>(focused) != nullptr || qobject_cast<QAbstractSpinBox*>(focused) != nullptr) return true;
  if (auto* text = qobject_cast<QTextEdit*>(focused)) return !text->isReadOnly();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(focused)) return !plain->isReadOnly();
  if (auto* combo = qobject_cast<QComboBox*>(focused)) return combo->isEditable();
  return false;
}

}  // namespace

ScannerListener::ScannerListener(QWidget* child, std::function<void(const QString&)> onScan,
                                 std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent), onScan_(std::move(onScan)), clock_(std::move(clock)), lastKeyMillis_(clock_->nowMillis()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
  qApp->installEventFilter(this);
}

ScannerListener::~ScannerListener() { qApp->removeEventFilter(this); }

bool ScannerListener::eventFilter(QObject* watched, QEvent* event) {
  // A key press reaches the window first and is then passed to the focused widget and its parents:
  // taking it at the window counts each press once.
  if (event->type() == QEvent::KeyPress && qobject_cast<QWindow*>(watched) != nullptr) {
    handleKey(static_cast<const QKeyEvent&>(*event));
  }
  return false;
}

void ScannerListener::handleKey(const QKeyEvent& event) {
  // Disabled with the screen it serves, as under the staff lock.
  if (!isEnabled() || isTypingIntoField()) return;
  if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) return;
  if (event.isAutoRepeat()) return;
  const qint64 now = clock_->nowMillis();
  if (now - lastKeyMillis_ > kBurstGapMillis) buffer_.clear();
  lastKeyMillis_ = now;
  // The main Enter key only: the keypad's Enter is Qt::Key_Enter.
  if (event.key() == Qt::Key_Return) {
    if (!buffer_.isEmpty()) {
      const QString code = std::exchange(buffer_, QString());
      onScan_(code);
    }
    return;
  }
  const QString text = event.text();
  if (!text.isEmpty() && text.at(0).isPrint()) buffer_ += text;
}

}  // namespace morvado

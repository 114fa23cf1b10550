#include "core/widgets/plain_text_labels.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

namespace morvado {

PlainTextLabels::PlainTextLabels(QObject* owner) : QObject(owner) { qApp->installEventFilter(this); }

// A label is polished before its size is first asked for and before it is drawn.
bool PlainTextLabels::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Polish) {
    auto* label = qobject_cast<QLabel*>(watched);
    if (label && label->textFormat() == Qt::AutoText) label->setTextFormat(Qt::PlainText);
  }
  return false;
}

}  // namespace morvado

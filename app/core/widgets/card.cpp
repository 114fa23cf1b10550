#include "core/widgets/card.h"

#include "core/widgets/app_theme.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>

namespace morvado {

Card::Card(QWidget* parent) : QFrame(parent) {}

bool Card::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Polish:
    case QEvent::StyleChange:
    case QEvent::ParentChange:
      followTheme();
      break;
    default:
      break;
  }
  return QFrame::event(event);
}

// The shadow is not a style-sheet property; it follows the theme in effect here.
void Card::followTheme() {
  const QColor shadow = AppTheme::themeFor(AppTheme::isDarkAt(this)).cardShadow;
  if (shadow.alpha() == 0) {
    setGraphicsEffect(nullptr);
    return;
  }
  auto* effect = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect());
  if (effect == nullptr) {
    effect = new QGraphicsDropShadowEffect(this);
    setGraphicsEffect(effect);
  }
  effect->setColor(shadow);
  effect->setBlurRadius(3);
  effect->setOffset(0, 1);
}

Divider::Divider(QWidget* parent) : QFrame(parent) { setFixedHeight(1); }

}  // namespace morvado

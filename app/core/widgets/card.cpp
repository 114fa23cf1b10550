#include "core/widgets/card.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/card_shadow.h"

#include <QEvent>

namespace morvado {

Card::Card(QWidget* parent) : QFrame(parent) {}

Card::~Card() { delete shadow_; }

bool Card::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Polish:
    case QEvent::StyleChange:
    case QEvent::ParentChange:
      followTheme();
      break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
      if (shadow_ && !event->spontaneous()) shadow_->follow();
      break;
    default:
      break;
  }
  return QFrame::event(event);
}

// The shadow is not a style-sheet property; it follows the theme in effect here.
void Card::followTheme() {
  const QColor shadow = AppTheme::themeFor(AppTheme::isDarkAt(this)).cardShadow;
  // Hidden, not deleted, in the dark look: this runs while Qt restyles a list of every widget taken beforehand.
  if (!shadow_ && shadow.alpha() == 0) return;
  if (!shadow_) shadow_ = new CardShadow(this);
  shadow_->setColor(shadow);
  shadow_->follow();
}

Divider::Divider(QWidget* parent) : QFrame(parent) { setFixedHeight(1); }

}  // namespace morvado

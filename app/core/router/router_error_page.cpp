/*
 * Shows a message under a fixed title, centred between two stretches, with one button that leaves
 * the page through the router.
 */
#include "core/router/router_error_page.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

RouterErrorPage::RouterErrorPage(const QString& message, Router* router, QWidget* parent)
    : QWidget(parent), message_(message), router_(router) {
  auto* layout = new QVBoxLayout(this);
  layout->addStretch();
  auto* title = new QLabel(QStringLiteral("This page cannot be shown"), this);
  title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title);
  auto* text = new QLabel(message, this);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(text);
  auto* back = new QPushButton(QStringLiteral("Go back"), this);
  connect(back, &QPushButton::clicked, this, &RouterErrorPage::goBack);
  layout->addWidget(back, 0, Qt::AlignCenter);
  layout->addStretch();
}

// With nothing below, back means the start page, so the error never traps the user.
void RouterErrorPage::goBack() {
  // The pointer empties itself when the router is destroyed, and the button then does nothing.
  if (!router_) return;
  if (router_->canPop()) {
    router_->pop();
  } else {
    // The start location passes the redirect like any other, so it may lead elsewhere.
    router_->go(router_->initialLocation());
  }
}

}  // namespace morvado

#include "features/waiter/presentation/waiter_app.h"

#include "core/providers/core_providers.h"
#include "core/widgets/theme_roles.h"
#include "features/waiter/data/waiter_mode.h"

#include <QLabel>
#include <QVBoxLayout>

namespace morvado {

WaiterApp::WaiterApp(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->addStretch();
  auto* title = new QLabel(QStringLiteral("Waiter phone"), this);
  setTextStyle(title, TextStyle::headlineSmall);
  auto* text = new QLabel(QStringLiteral("This device works as a waiter phone of the shop's register."), this);
  text->setWordWrap(true);
  leave_ = new QPushButton(QStringLiteral("Use as the register"), this);
  setButtonKind(leave_, ButtonKind::outlined);
  auto preferences = container.read(preferencesProvider);
  connect(leave_, &QPushButton::clicked, this, [preferences] { spawn(WaiterMode::set(preferences, false)); });
  column->addWidget(title, 0, Qt::AlignHCenter);
  column->addWidget(text, 0, Qt::AlignHCenter);
  column->addWidget(leave_, 0, Qt::AlignHCenter);
  column->addStretch();
}

}  // namespace morvado

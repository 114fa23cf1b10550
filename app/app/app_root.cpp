#include "app/app_root.h"

#include <QLabel>
#include <QVBoxLayout>

namespace morvado {

AppRoot::AppRoot(std::shared_ptr<PlatformMessenger> messenger, QWidget* parent)
    : QWidget(parent),
      container_(std::make_unique<ProviderContainer>(
          std::vector<ProviderOverride>{platformMessengerProvider.overrideWithValue(std::move(messenger))})) {
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Morvado"), this);
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title);
}

// Screens go before the container whose providers they watch.
AppRoot::~AppRoot() {
  qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

}  // namespace morvado

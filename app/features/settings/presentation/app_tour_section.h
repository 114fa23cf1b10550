// "App tour": replays the first-run guide over the sidebar.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QWidget>

namespace morvado {

class AppTourSection : public QWidget {
  Q_OBJECT

 public:
  explicit AppTourSection(ProviderContainer& container, QWidget* parent = nullptr);

 private:
  static Task<void> replay(QPointer<AppTourSection> self, ProviderContainer* container);
};

}  // namespace morvado

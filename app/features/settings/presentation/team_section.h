// "Team management": the way to the team and devices page.
#pragma once

#include "core/providers/provider_container.h"

#include <QWidget>

namespace morvado {

class TeamSection : public QWidget {
  Q_OBJECT

 public:
  explicit TeamSection(ProviderContainer& container, QWidget* parent = nullptr);
};

}  // namespace morvado

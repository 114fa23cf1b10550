// The register's footer in the Grid and Quick modes: the order type and the
// bill actions (discount, clear, hold, estimate, recall while bills are parked).
#pragma once

#include "core/providers/provider_container.h"

#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class QPushButton;

namespace morvado {

class RegisterFooter : public QWidget {
 public:
  RegisterFooter(ProviderContainer& container, bool compact, QWidget* parent = nullptr);

 private:
  void refreshRecall();

  ProviderContainer& container_;
  bool compact_;
  std::vector<std::pair<QPushButton*, QString>> inkedByLook_;  // buttons in the look's text colour, and their icons
};

}  // namespace morvado

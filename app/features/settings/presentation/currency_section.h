// "Currency Settings": the currency symbol, following the computer's region
// until one is chosen, and whether only the grand total carries the symbol.
#pragma once

#include "core/providers/provider_container.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace morvado {

class SwitchTile;

class CurrencySection : public QWidget {
  Q_OBJECT

 public:
  explicit CurrencySection(ProviderContainer& container, QWidget* parent = nullptr);

  QComboBox* currencyBox() const { return box_; }
  QPushButton* systemDefaultButton() const { return systemDefault_; }

 private:
  void refresh();

  ProviderContainer& container_;
  QLabel* source_;
  QComboBox* box_;
  QPushButton* systemDefault_;
  SwitchTile* totalOnly_;
};

}  // namespace morvado

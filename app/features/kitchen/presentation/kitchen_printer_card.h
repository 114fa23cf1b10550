// The settings card of the kitchen printer: where KOTs print now, the choice
// of destination (the bill printer, another printer queue, a network printer
// by IP address, or the kitchen display only) and a test page sent there.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/kitchen/data/kitchen_printer_settings.h"

#include <QPointer>
#include <QWidget>

#include <map>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace morvado {

class OptionTile;

class KitchenPrinterCard : public QWidget {
  Q_OBJECT

 public:
  explicit KitchenPrinterCard(ProviderContainer& container, QWidget* parent = nullptr);

  QString destinationText() const;
  OptionTile* option(KitchenPrinterMode mode) const { return options_.at(mode); }
  QLineEdit* addressField() const { return address_; }
  QPushButton* testButton() const { return test_; }

 private:
  void refresh();
  static Task<void> loadQueues(QPointer<KitchenPrinterCard> self, ProviderContainer* container);
  static Task<void> sendTestPage(QPointer<KitchenPrinterCard> self, ProviderContainer* container);

  ProviderContainer& container_;
  QLabel* destination_;
  std::map<KitchenPrinterMode, OptionTile*> options_;
  QComboBox* queue_ = nullptr;
  QLineEdit* address_ = nullptr;
  QPushButton* test_;
};

}  // namespace morvado

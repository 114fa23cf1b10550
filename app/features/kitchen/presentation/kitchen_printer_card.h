// The settings card of the kitchen printer: where KOTs print now, the choice
// of destination (the bill printer, another printer queue of this computer, a
// network printer by IP address, or the kitchen display only), a test KOT sent
// there, and the kitchen display. Every change is saved at once; a wrong
// address or a missing printer shows when a KOT prints. The test of a network
// printer also asks its status. One that answers confirms every KOT; one that
// does not may never have read the slip, so the test is "not confirmed" and
// the card asks whether the slip came out: only then is the printer trusted by
// the bytes it takes, and the card says so.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/kitchen/data/kitchen_printer_settings.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <map>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace morvado {

class CircularProgressIndicator;

class KitchenPrinterCard : public QWidget {
  Q_OBJECT

 public:
  explicit KitchenPrinterCard(ProviderContainer& container, QWidget* parent = nullptr);

  QString destinationText() const;
  QRadioButton* option(KitchenPrinterMode mode) const { return options_.at(mode); }
  QComboBox* queueList() const { return queue_; }
  QToolButton* findPrintersButton() const { return find_; }
  QLineEdit* addressField() const { return address_; }
  // What the card says of a network printer that never answers status; empty otherwise.
  QString statusNote() const;
  // Shown after a test the printer answered no status for: the owner says the slip came out.
  QPushButton* slipCameOutButton() const { return slipCameOut_; }
  QPushButton* testButton() const { return test_; }
  QPushButton* kitchenDisplayButton() const { return display_; }
  bool searching() const { return searching_; }
  int searchesStarted() const { return searches_; }

 private:
  void refresh();
  void choose(KitchenPrinterMode mode);
  void startSearch();
  static Task<void> findPrinters(QPointer<KitchenPrinterCard> self, ProviderContainer* container);
  static Task<void> sendTestKot(QPointer<KitchenPrinterCard> self, ProviderContainer* container);

  ProviderContainer& container_;
  QLabel* destination_;
  std::map<KitchenPrinterMode, QRadioButton*> options_;
  QWidget* queueRow_;
  QComboBox* queue_;
  QToolButton* find_;
  CircularProgressIndicator* finding_;
  QWidget* addressRow_;
  QLineEdit* address_;
  QLabel* statusNote_;
  QWidget* slipQuestion_;
  QPushButton* slipCameOut_;
  QPushButton* test_;
  QPushButton* display_;
  QStringList found_;
  QString unanswered_;  // the address whose test slip got no status answer
  bool searching_ = false;
  bool testing_ = false;
  bool addressFilled_ = false;
  int searches_ = 0;
};

}  // namespace morvado

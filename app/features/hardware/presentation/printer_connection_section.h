// "Printer connection": which receipt printer is connected, the way to the
// printer settings and the printer's health, with a test receipt sent to the
// connected printer (USB through the printer service, Bluetooth as one write).
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QPointer>

#include <QWidget>

class QLabel;
class QPushButton;

namespace morvado {

class PrinterConnectionSection : public QWidget {
  Q_OBJECT

 public:
  explicit PrinterConnectionSection(ProviderContainer& container, QWidget* parent = nullptr);

  QString statusText() const;
  QString healthText() const;
  QPushButton* testButton() const { return test_; }

 private:
  void refresh();
  static Task<void> printTestReceipt(QPointer<PrinterConnectionSection> self, ProviderContainer* container);

  ProviderContainer& container_;
  QLabel* name_;
  QLabel* via_;
  QLabel* health_;
  QPushButton* test_;
};

}  // namespace morvado

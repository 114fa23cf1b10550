// "Printer connection": which receipt printer is connected, the way to the
// printer settings and the printer's health. The test print goes out through
// the printer service, whose page opens from "Configure".
#pragma once

#include "core/providers/provider_container.h"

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

  ProviderContainer& container_;
  QLabel* name_;
  QLabel* via_;
  QLabel* health_;
  QPushButton* test_;
};

}  // namespace morvado

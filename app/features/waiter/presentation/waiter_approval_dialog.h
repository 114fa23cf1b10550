// The counter's one question about the phones and kitchen screens that have
// just paired: a list of those waiting, each with "Allow" (it may then see the
// menu and tables and send orders; a manager's step while staff PIN login is
// on) and "Deny" (it is removed). However many pair at once, the cashier meets
// one dialog that says how many wait; it closes only through its buttons, once
// nothing waits.
#pragma once

#include "core/providers/provider_container.h"
#include "features/waiter/data/waiter_device.h"

#include <QDialog>
#include <QPushButton>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace morvado {

class WaiterApprovalDialog : public QDialog {
  Q_OBJECT

 public:
  explicit WaiterApprovalDialog(ProviderContainer& container, QWidget* parent = nullptr);

  // The devices waiting, in the order they paired; none closes the dialog.
  void setWaiting(std::vector<WaiterDevice> devices);
  const std::vector<WaiterDevice>& waiting() const { return waiting_; }
  QString title() const;
  // The row of the device: "Android phone (web)  (192.168.1.31)".
  QString rowText(int row) const;
  QPushButton* allowButton(int row) const { return rows_.at(row).allow; }
  QPushButton* denyButton(int row) const { return rows_.at(row).deny; }

  // Escape does not answer the question.
  void reject() override {}

 private:
  struct Row {
    QString tokenHash;
    QWidget* widget;
    QLabel* text;
    QPushButton* allow;
    QPushButton* deny;
  };
  Row makeRow(const WaiterDevice& device);

  ProviderContainer& container_;
  std::vector<WaiterDevice> waiting_;
  std::vector<Row> rows_;
  QLabel* title_;
  QLabel* advice_;
  QVBoxLayout* list_;
};

}  // namespace morvado

// "Cancel order on Table 1?": the running order goes without a bill. "Keep
// order" or closing it keeps it; the red "Cancel order" accepts.
#pragma once

#include <QDialog>
#include <QString>

class QPushButton;

namespace morvado {

class CancelTableOrderDialog : public QDialog {
  Q_OBJECT

 public:
  // `sentToKitchen`: the table has open KOTs, so a cancellation slip prints.
  CancelTableOrderDialog(const QString& displayName, bool sentToKitchen, QWidget* parent = nullptr);

  QPushButton* cancelOrderButton() const { return cancelOrder_; }
  QPushButton* keepButton() const { return keep_; }

 private:
  QPushButton* keep_;
  QPushButton* cancelOrder_;
};

}  // namespace morvado

// "Settle Table 1 + Table 4": the table's running total, its reserved bill
// number, one chip per payment method and whether the receipt prints. "Settle"
// accepts; "Cancel" or closing it does not.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QCheckBox;
class QPushButton;

namespace morvado {

struct SettleTableChoice {
  QString title;                                // "Settle <display name>"
  QString totalText;                            // the running total, formatted as a total
  std::optional<std::int64_t> reservedBillNumber;
  QStringList methods;
  QString method;                               // the chip selected at first
  bool billed = false;                          // a bill was printed: the receipt is not ticked
};

class SettleTableDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SettleTableDialog(const SettleTableChoice& choice, QWidget* parent = nullptr);

  QString chosenMethod() const;
  bool printReceipt() const;
  QPushButton* methodChip(const QString& method) const;
  QCheckBox* printBox() const { return print_; }
  QPushButton* settleButton() const { return settle_; }

 private:
  std::vector<QPushButton*> chips_;
  QCheckBox* print_;
  QPushButton* settle_;
};

}  // namespace morvado

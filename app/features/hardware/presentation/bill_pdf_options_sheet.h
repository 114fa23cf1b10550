// The sheet that offers a stored bill as a PDF when it is not printed on the
// receipt printer: its number and total, why it is offered (orange, when there
// is a reason) and three choices: share, save, or print on another printer.
// A shown sheet can be offered again for the next bill once it has closed.
#pragma once

#include "core/database/generated/bills_table.h"
#include "core/utils/currency.h"

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;

namespace morvado {

// In the sheet's order; the name goes into the log and the error texts.
enum class BillPdfAction { share, save, print };

QString billPdfActionName(BillPdfAction action);

class BillPdfOptionsSheet : public QDialog {
  Q_OBJECT

 public:
  BillPdfOptionsSheet(const Bill& bill, const CurrencyFormatter& money, const std::optional<QString>& reason,
                      QWidget* parent = nullptr);

  // The sheet for `bill`, with nothing chosen.
  void offer(const Bill& bill, const CurrencyFormatter& money, const std::optional<QString>& reason);
  // None until an entry is pressed; the sheet closes with it.
  std::optional<BillPdfAction> chosen() const { return chosen_; }
  QPushButton* entry(BillPdfAction action) const;

 private:
  QPushButton* addEntry(BillPdfAction action, const QString& icon, const QString& title, const QString& subtitle);

  std::optional<BillPdfAction> chosen_;
  QLabel* title_;
  QWidget* reasonRow_;
  QLabel* reason_;
  QPushButton* entries_[3] = {};
};

}  // namespace morvado

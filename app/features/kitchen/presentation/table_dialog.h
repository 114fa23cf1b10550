// "Add table" / "Edit table": the table's number or name and its seats. A name
// of digits only becomes "Table <digits>"; empty seats mean none.
#pragma once

#include "features/kitchen/data/dining_table.h"

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;

namespace morvado {

struct TableDialogAnswer {
  QString name;               // trimmed, "Table 5" for "5"; empty: nothing to change
  std::optional<int> seats;  // none when the field is empty
};

// What was typed, as the table list takes it.
TableDialogAnswer readTableDialog(const QString& name, const QString& seats);

class TableDialog : public QDialog {
  Q_OBJECT

 public:
  // None: a new table.
  explicit TableDialog(std::optional<DiningTable> table, QWidget* parent = nullptr);

  QLineEdit* nameField() const { return name_; }
  QLineEdit* seatsField() const { return seats_; }
  QPushButton* confirmButton() const { return confirm_; }
  TableDialogAnswer answer() const;

 private:
  QLineEdit* name_;
  QLineEdit* seats_;
  QPushButton* confirm_;
};

}  // namespace morvado

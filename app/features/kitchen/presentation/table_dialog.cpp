/*
 * Collects a table's name and seats and turns the typed text into an answer. The constructor fills
 * the fields from a given table or leaves them empty for a new one; the buttons only accept or
 * reject. Nothing is stored here: answer() reads the fields when called, so the caller must ask
 * while the dialog still exists.
 */
#include "features/kitchen/presentation/table_dialog.h"

#include "core/widgets/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace morvado {

namespace {

// More seats than any table has; keeps the number inside an int.
constexpr int kMostSeatDigits = 4;

}  // namespace

// " 5 " becomes "Table 5", "Patio" stays as it is, and an empty name stays empty because the
// pattern needs at least one digit. Seats go through toInt: "4" gives 4, while empty or
// non-numeric text gives none, not zero.
TableDialogAnswer readTableDialog(const QString& name, const QString& seats) {
  static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]+$"));
  TableDialogAnswer answer{.name = name.trimmed()};
  if (digitsOnly.match(answer.name).hasMatch()) answer.name = QStringLiteral("Table ") + answer.name;
  bool number = false;
  const int count = seats.trimmed().toInt(&number);
  if (number) answer.seats = count;
  return answer;
}

TableDialog::TableDialog(std::optional<DiningTable> table, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("tableDialog"));
  const bool editing = table.has_value();
  setWindowTitle(editing ? QStringLiteral("Edit table") : QStringLiteral("Add table"));
  auto* column = new QVBoxLayout(this);
  column->setSpacing(8);
  auto* heading = new QLabel(windowTitle(), this);
  setTextStyle(heading, TextStyle::titleLarge);
  column->addWidget(heading);

  auto* nameLabel = new QLabel(QStringLiteral("Table no. / name"), this);
  setInputLabel(nameLabel);
  name_ = new QLineEdit(editing ? table->name : QString(), this);
  name_->setObjectName(QStringLiteral("tableNameField"));
  name_->setPlaceholderText(QStringLiteral("e.g. 5 or Table 5"));
  column->addWidget(nameLabel);
  column->addWidget(name_);

  auto* seatsLabel = new QLabel(QStringLiteral("No. of seats"), this);
  setInputLabel(seatsLabel);
  seats_ = new QLineEdit(editing && table->seats ? QString::number(*table->seats) : QString(), this);
  seats_->setObjectName(QStringLiteral("tableSeatsField"));
  seats_->setPlaceholderText(QStringLiteral("e.g. 4"));
  // Allows nothing up to 9999. The lower bound of 0 matters: QLineEdit emits returnPressed only
  // for acceptable input, so Enter also confirms with the seats left empty.
  seats_->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(kMostSeatDigits)), seats_));
  column->addWidget(seatsLabel);
  column->addWidget(seats_);

  auto* buttons = new QHBoxLayout;
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("tableDialogCancel"));
  setButtonKind(cancel, ButtonKind::text);
  confirm_ = new QPushButton(editing ? QStringLiteral("Save") : QStringLiteral("Add"), this);
  confirm_->setObjectName(QStringLiteral("tableDialogConfirm"));
  setButtonKind(confirm_, ButtonKind::filled);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in any field would
  // click one. With that off, Enter confirms only through the seats field's own connection below.
  for (QPushButton* button : {cancel, confirm_}) button->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(confirm_);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
  connect(seats_, &QLineEdit::returnPressed, this, &QDialog::accept);
  name_->setFocus();
}

TableDialogAnswer TableDialog::answer() const { return readTableDialog(name_->text(), seats_->text()); }

}  // namespace morvado

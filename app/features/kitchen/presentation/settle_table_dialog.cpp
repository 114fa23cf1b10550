/*
 * Builds a payment dialog from one set of values and keeps the answers in its widgets. The
 * constructor lays everything out from top to bottom, and the caller reads the chosen method and
 * the receipt tick back once the dialog is accepted. It takes no payment itself: its buttons only
 * accept or reject.
 */
#include "features/kitchen/presentation/settle_table_dialog.h"

#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

// Chips wrap onto as many rows as the methods need, a few to a row.
constexpr int kChipsPerRow = 3;

}  // namespace

// `choice` is only read here and not kept, so later changes to it do not reach the dialog.
SettleTableDialog::SettleTableDialog(const SettleTableChoice& choice, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("settleTableDialog"));
  setWindowTitle(choice.title);
  auto* column = new QVBoxLayout(this);
  column->setSpacing(10);
  auto* heading = new QLabel(choice.title, this);
  heading->setWordWrap(true);
  setTextStyle(heading, TextStyle::titleLarge);
  column->addWidget(heading);
  auto* total = new QLabel(choice.totalText, this);
  total->setObjectName(QStringLiteral("settleTotal"));
  setTextStyle(total, TextStyle::headlineMedium);
  total->setStyleSheet(QStringLiteral("font-weight: 800;"));
  column->addWidget(total);
  if (choice.reservedBillNumber) {
    auto* number = new QLabel(QStringLiteral("Bill #%1").arg(*choice.reservedBillNumber), this);
    setTextStyle(number, TextStyle::bodyMedium);
    column->addWidget(number);
  }
  auto* caption = new QLabel(QStringLiteral("Payment"), this);
  setTextStyle(caption, TextStyle::labelLarge);
  column->addWidget(caption);

  // The chips sit in separate row layouts, so this group is what makes them exclusive across rows.
  // Once one is checked, clicking it again does not clear it.
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  QHBoxLayout* row = nullptr;
  for (const QString& method : choice.methods) {
    // chips_ grows at the end of each pass, so a row begins at sizes 0, 3, 6 and so on: five
    // methods give a row of three and a row of two.
    if (chips_.size() % kChipsPerRow == 0) {
      row = new QHBoxLayout;
      row->setSpacing(8);
      column->addLayout(row);
    }
    auto* chip = new QPushButton(method, this);
    chip->setObjectName(QStringLiteral("methodChip"));
    chip->setCheckable(true);
    chip->setAutoDefault(false);
    // If `choice.method` is not among the methods, no chip starts checked.
    chip->setChecked(method == choice.method);
    chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid palette(mid); border-radius: 8px; "
                                       "padding: 6px 14px; } QPushButton:checked { background: palette(highlight); "
                                       "color: palette(highlighted-text); }"));
    group->addButton(chip);
    row->addWidget(chip);
    chips_.push_back(chip);
  }
  // Pushes the chips of the last, possibly short, row to the leading side. `row` is still null
  // when there are no methods.
  if (row) row->addStretch();

  print_ = new QCheckBox(choice.billed ? QStringLiteral("Print the receipt again") : QStringLiteral("Print receipt"),
                         this);
  print_->setObjectName(QStringLiteral("settlePrint"));
  // A billed table's guests already have a printed bill, so another print must be asked for.
  print_->setChecked(!choice.billed);
  column->addWidget(print_);

  auto* buttons = new QHBoxLayout;
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("settleCancel"));
  setButtonKind(cancel, ButtonKind::text);
  settle_ = new QPushButton(QStringLiteral("Settle"), this);
  settle_->setObjectName(QStringLiteral("settleButton"));
  settle_->setIcon(materialIcon(QStringLiteral("check"), 18, IconStyle::outlined, Qt::white));
  setButtonKind(settle_, ButtonKind::filled);
  // Takes money: a scanner's Enter never presses it.
  for (QPushButton* button : {cancel, settle_}) button->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(settle_);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(settle_, &QPushButton::clicked, this, &QDialog::accept);
}

// The chip's label doubles as the method's name, so changing the label for display would change
// the answer. Empty when no chip is checked.
QString SettleTableDialog::chosenMethod() const {
  for (QPushButton* chip : chips_) {
    if (chip->isChecked()) return chip->text();
  }
  return QString();
}

bool SettleTableDialog::printReceipt() const { return print_->isChecked(); }

// Matches the whole label, case included, and gives null for an unknown method. The chip still
// belongs to the dialog.
QPushButton* SettleTableDialog::methodChip(const QString& method) const {
  for (QPushButton* chip : chips_) {
    if (chip->text() == method) return chip;
  }
  return nullptr;
}

}  // namespace morvado

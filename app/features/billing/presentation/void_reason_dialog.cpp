/*
 * Asks why a bill is being voided and returns the reason, or nothing when the user backs out. One
 * list of reasons drives it all: a reason's position is also its radio button's id, so a click
 * leads from id to text and the answer is looked up the same way. The free-text field appears only
 * while the last choice, "Other", is selected. The awaiting function reads the answer from the
 * dialog before disposing of it.
 */
#include "features/billing/presentation/void_reason_dialog.h"

#include "core/widgets/theme_roles.h"
#include "features/billing/presentation/register_message_colors.h"
#include "core/widgets/modal_dialog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr int kVoidDialogWidth = 340;
// Has to stay above the list of reasons, which copies it: globals of one source file are
// initialised from top to bottom.
const QString kOther = QStringLiteral("Other");

}  // namespace

const QStringList kVoidReasons{QStringLiteral("Customer cancelled"), QStringLiteral("Wrong items billed"),
                               QStringLiteral("Wrong payment mode"), QStringLiteral("Duplicate bill"), kOther};

VoidReasonDialog::VoidReasonDialog(const QString& billLabel, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("voidReasonDialog"));
  setWindowTitle(QStringLiteral("Void ") + billLabel + QStringLiteral("?"));
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(windowTitle(), this);
  title->setObjectName(QStringLiteral("voidTitle"));
  title->setWordWrap(true);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);
  auto* text = new QLabel(
      QStringLiteral("The bill stays in history marked VOID, is removed from sales totals, and its items go back "
                     "into stock."),
      this);
  text->setWordWrap(true);
  text->setFixedWidth(kVoidDialogWidth);
  text->setStyleSheet(QStringLiteral("font-size: 13pt;"));
  column->addWidget(text);

  reasons_ = new QButtonGroup(this);
  for (int index = 0; index < kVoidReasons.size(); ++index) {
    auto* option = new QRadioButton(kVoidReasons[index], this);
    option->setObjectName(QStringLiteral("reason_%1").arg(index));
    // The first option starts checked and the group is exclusive, so checkedId() is always a valid
    // index. Without a checked button it would be -1 and reason() would index outside the list.
    option->setChecked(index == 0);
    reasons_->addButton(option, index);
    column->addWidget(option);
  }

  otherLabel_ = new QLabel(QStringLiteral("Reason"), this);
  setInputLabel(otherLabel_);
  other_ = new QLineEdit(this);
  other_->setObjectName(QStringLiteral("otherReason"));
  column->addWidget(otherLabel_);
  column->addWidget(other_);
  otherLabel_->hide();
  other_->hide();
  // idClicked is sent for the user's clicks, not for setChecked, so chooseReason can check a
  // button without calling itself again.
  connect(reasons_, &QButtonGroup::idClicked, this, [this](int id) { chooseReason(kVoidReasons[id]); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("cancel"));
  setButtonKind(cancel, ButtonKind::text);
  void_ = new QPushButton(QStringLiteral("Void bill"), this);
  void_->setObjectName(QStringLiteral("voidBill"));
  void_->setStyleSheet(filledButtonStyle(kRegisterRed));
  cancel->setAutoDefault(false);
  // With no default button, Enter typed in the reason field does not void the bill.
  void_->setAutoDefault(false);
  buttons->addWidget(cancel);
  buttons->addWidget(void_);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(void_, &QPushButton::clicked, this, &QDialog::accept);
  // The text's width plus the layout's margins: margins of 9 on each side would give 340 + 9 + 9 =
  // 358.
  setFixedWidth(kVoidDialogWidth + column->contentsMargins().left() + column->contentsMargins().right());
}

// Serves clicks and callers alike. A text outside the list changes nothing. Leaving "Other" hides
// the field but keeps what was typed, so it is back when "Other" is chosen again.
void VoidReasonDialog::chooseReason(const QString& reason) {
  const int index = static_cast<int>(kVoidReasons.indexOf(reason));
  if (index < 0) return;
  reasons_->button(index)->setChecked(true);
  const bool other = reason == kOther;
  otherLabel_->setVisible(other);
  other_->setVisible(other);
  if (other) other_->setFocus();
}

QString VoidReasonDialog::reason() const {
  const QString chosen = kVoidReasons[reasons_->checkedId()];
  if (chosen != kOther) return chosen;
  // "  spilled  " is answered as "spilled", and blanks alone as "Other", so an accepted dialog
  // never gives an empty reason.
  const QString typed = other_->text().trimmed();
  return typed.isEmpty() ? kOther : typed;
}

Task<std::optional<QString>> showVoidReasonDialog(QWidget* host, QString billLabel) {
  // There is no delete-on-close here, because the reason is read after the dialog has closed. The
  // QPointer covers a host destroyed during the wait, which takes its child dialog along: the
  // pointer is then null and the result is none.
  QPointer<VoidReasonDialog> dialog = new VoidReasonDialog(billLabel, host);
  const int answer = co_await awaitDialog(dialog.data());
  std::optional<QString> reason;
  if (dialog && answer == QDialog::Accepted) reason = dialog->reason();
  if (dialog) dialog->deleteLater();
  co_return reason;
}

}  // namespace morvado

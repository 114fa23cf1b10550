/*
 * Stacks a heading, a scrolling form and a button row in one column, which subclasses fill from
 * their constructors. Rows appear in the order they are added, so addErrorLine comes after the
 * last field and addButtons puts its row below the body.
 */
#include "core/widgets/form_dialog.h"

#include "core/widgets/dialog_button_row.h"
#include "core/widgets/dialog_scroll_body.h"
#include "core/widgets/theme_roles.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

FormDialog::FormDialog(const QString& title, int bodyWidth, QWidget* parent)
    : QDialog(parent), column_(new QVBoxLayout(this)), body_(new QWidget) {
  setWindowTitle(title);
  auto* heading = new QLabel(title, this);
  setTextStyle(heading, TextStyle::titleLarge);
  column_->addWidget(heading);
  column_->addWidget(new DialogScrollBody(body_, this, bodyWidth), 1);
  form_ = new QFormLayout(body_);
  form_->setRowWrapPolicy(QFormLayout::WrapAllRows);
}

void FormDialog::setVisible(bool visible) {
  // Qt makes a dialog's push buttons answer Enter; the subclasses add theirs after this constructor.
  if (visible) {
    for (QPushButton* button : findChildren<QPushButton*>()) {
      button->setAutoDefault(false);
      button->setDefault(false);
    }
  }
  QDialog::setVisible(visible);
}

// Visibility counts the dialog too: while the dialog is hidden this is empty, even if an error
// text was set.
QString FormDialog::errorText() const { return error_ && error_->isVisible() ? error_->text() : QString(); }

void FormDialog::addErrorLine() {
  error_ = dialogErrorLabel(body_);
  form_->addRow(error_);
}

void FormDialog::showError(const QString& text) {
  // Needs addErrorLine to have run, since the label is null until then.
  error_->setText(text);
  error_->setVisible(!text.isEmpty());
}

QPushButton* FormDialog::addButtons(const QString& confirm, const QList<QPushButton*>& leading) {
  auto* row = new QHBoxLayout;
  for (QPushButton* button : leading) row->addWidget(button);
  // The stretch keeps the leading buttons at the left and pushes the other two to the right.
  row->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  setButtonKind(cancel, ButtonKind::text);
  auto* confirming = new QPushButton(confirm, this);
  setButtonKind(confirming, ButtonKind::filled);
  row->addWidget(cancel);
  row->addWidget(confirming);
  column_->addLayout(row);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Only "Cancel" is connected here; the confirming button does nothing until the caller connects
  // it.
  return confirming;
}

}  // namespace morvado

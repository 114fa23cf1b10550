/*
 * Builds the button rows and the error line that dialogs place in their column. Each row starts
 * with a stretch, which pushes its buttons to the right, and is appended to the column, so callers
 * add their content first. The closing and cancelling buttons are connected here.
 */
#include "core/widgets/dialog_button_row.h"

#include "core/widgets/theme_roles.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

QPushButton* addDialogButtonRow(QDialog* dialog, QVBoxLayout* column, const QList<QPushButton*>& before) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* close = new QPushButton(QStringLiteral("Close"), dialog);
  for (QPushButton* button : before + QList<QPushButton*>{close}) {
    setButtonKind(button, ButtonKind::text);
    // Push buttons in a QDialog are auto-default from the start, so Enter could press one without
    // this.
    button->setAutoDefault(false);
    row->addWidget(button);
  }
  column->addLayout(row);
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
  return close;
}

QPushButton* addCancelConfirmRow(QDialog* dialog, QVBoxLayout* column, const QString& confirm,
                                 const QString& cancel) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* cancelling = new QPushButton(cancel, dialog);
  setButtonKind(cancelling, ButtonKind::text);
  auto* confirming = new QPushButton(confirm, dialog);
  setButtonKind(confirming, ButtonKind::filled);
  for (QPushButton* button : {cancelling, confirming}) {
    button->setAutoDefault(false);
    row->addWidget(button);
  }
  column->addLayout(row);
  QObject::connect(cancelling, &QPushButton::clicked, dialog, &QDialog::reject);
  // Returned unconnected: the caller decides what a click does and when the dialog is accepted.
  return confirming;
}

QLabel* dialogErrorLabel(QWidget* parent) {
  auto* error = new QLabel(parent);
  error->setWordWrap(true);
  error->setStyleSheet(QStringLiteral("color: #C62828;"));
  // Setting a text does not reveal the label; the caller must also show it.
  error->hide();
  return error;
}

}  // namespace morvado

// The rows at the foot of a dialog: for an information dialog the given text
// buttons, then "Close", to the right; for a form "Cancel" and its confirming
// button. None is the default button, so a scanner's Enter closes nothing.
//
//   addDialogButtonRow(this, column, {exactPrint});
//   QPushButton* save = addCancelConfirmRow(this, column, QStringLiteral("Save"));
#pragma once

#include <QList>
#include <QString>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;
class QVBoxLayout;

namespace morvado {

// "Close" accepts the dialog; it is returned last.
QPushButton* addDialogButtonRow(QDialog* dialog, QVBoxLayout* column, const QList<QPushButton*>& before = {});

// "Cancel" (or `cancel`), which rejects the dialog, and the filled confirming button, which is
// returned; neither is the default, so a scanner's Enter presses neither.
QPushButton* addCancelConfirmRow(QDialog* dialog, QVBoxLayout* column, const QString& confirm,
                                 const QString& cancel = QStringLiteral("Cancel"));

// The red line of a dialog that says why it did not go on; hidden until it has a text.
QLabel* dialogErrorLabel(QWidget* parent);

}  // namespace morvado

// The row at the foot of an information dialog: the given text buttons, then
// "Close", to the right. None is the default button, so a scanner's Enter
// closes nothing.
//
//   addDialogButtonRow(this, column, {exactPrint});
#pragma once

#include <QList>

class QDialog;
class QPushButton;
class QVBoxLayout;

namespace morvado {

// "Close" accepts the dialog; it is returned last.
QPushButton* addDialogButtonRow(QDialog* dialog, QVBoxLayout* column, const QList<QPushButton*>& before = {});

}  // namespace morvado

// The question when the register's window is closed while the cart has lines:
// keep selling, or close and lose the cart (it is not stored anywhere).
// Accepted means close.
#pragma once

#include <QDialog>

namespace morvado {

class CloseWithCartDialog : public QDialog {
  Q_OBJECT

 public:
  CloseWithCartDialog(int lineCount, QWidget* host);
};

}  // namespace morvado

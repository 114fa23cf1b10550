/*
 * Asks before a table's running order is dropped, and does no cancelling itself. The constructor
 * puts the table's name in the title and heading, words the consequences, and ties the two buttons
 * to QDialog's own accept and reject. The answer is therefore the dialog's result, and whoever
 * opens it has to act on that.
 */
#include "features/kitchen/presentation/cancel_table_order_dialog.h"

#include "core/widgets/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

CancelTableOrderDialog::CancelTableOrderDialog(const QString& displayName, bool sentToKitchen, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("cancelTableOrderDialog"));
  // The same string serves as window title and heading: "Table 3" gives "Cancel order on Table
  // 3?".
  const QString title = QStringLiteral("Cancel order on %1?").arg(displayName);
  setWindowTitle(title);
  auto* column = new QVBoxLayout(this);
  auto* heading = new QLabel(title, this);
  heading->setWordWrap(true);
  setTextStyle(heading, TextStyle::titleLarge);
  column->addWidget(heading);
  QString text = QStringLiteral("The running order is removed and the table becomes vacant. No bill is saved.");
  if (sentToKitchen) text += QStringLiteral(" A cancellation slip is printed for the kitchen.");
  auto* body = new QLabel(text, this);
  body->setObjectName(QStringLiteral("cancelOrderText"));
  body->setWordWrap(true);
  column->addWidget(body);
  auto* buttons = new QHBoxLayout;
  keep_ = new QPushButton(QStringLiteral("Keep order"), this);
  keep_->setObjectName(QStringLiteral("keepOrderButton"));
  setButtonKind(keep_, ButtonKind::text);
  cancelOrder_ = new QPushButton(QStringLiteral("Cancel order"), this);
  cancelOrder_->setObjectName(QStringLiteral("cancelOrderButton"));
  setButtonKind(cancelOrder_, ButtonKind::filled);
  cancelOrder_->setStyleSheet(QStringLiteral("QPushButton { background: #E53E3E; color: white; }"));
  // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
  // one of them. With this off, a stray Enter cannot drop the order.
  for (QPushButton* button : {keep_, cancelOrder_}) button->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(keep_);
  buttons->addWidget(cancelOrder_);
  column->addLayout(buttons);
  // Escape and closing the window end in reject too, so only the red button gives an accepted
  // result.
  connect(keep_, &QPushButton::clicked, this, &QDialog::reject);
  connect(cancelOrder_, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace morvado

/*
 * Asks the counter about each waiting device and keeps one row per device in step with the list
 * given to setWaiting(). A click on a row's button starts a coroutine that tells the waiter server
 * notifier to approve or revoke the device by its token hash. The buttons do not touch the rows: a
 * row goes only when a later setWaiting() no longer lists its device. When that list is empty, the
 * visible dialog closes itself.
 */
#include "features/waiter/presentation/waiter_approval_dialog.h"

#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/staff/presentation/manager_approval.h"
#include "features/waiter/data/waiter_server_notifier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace morvado {

namespace {

// The tallest the list of rows may grow; beyond it the rows scroll and the dialog stays the same
// height.
constexpr int kApprovalListHeight = 260;

const ShotRegistration kWaiterApprovalShot{"waiter-approval-dialog", [](ProviderContainer& container) -> QWidget* {
  auto* dialog = new WaiterApprovalDialog(container);
  dialog->setWaiting({WaiterDevice{.tokenHash = QStringLiteral("shot"), .name = QStringLiteral("Android phone (web)"),
                                   .ip = QStringLiteral("192.168.1.31")}});
  // Turns the dialog from a window of its own into a plain widget, so that it can be placed inside
  // another one.
  dialog->setWindowFlags(Qt::Widget);
  return dialog;
}};

// Three devices, one more case than the shot above: it shows the plural title, "3 phones want to
// connect", and several rows.
const ShotRegistration kWaiterApprovalListShot{"waiter-approval-list", [](ProviderContainer& container) -> QWidget* {
  auto* dialog = new WaiterApprovalDialog(container);
  dialog->setWaiting({WaiterDevice{.tokenHash = QStringLiteral("a"), .name = QStringLiteral("Android phone (web)"),
                                   .ip = QStringLiteral("192.168.1.31")},
                      WaiterDevice{.tokenHash = QStringLiteral("b"), .name = QStringLiteral("iPhone (web)"),
                                   .ip = QStringLiteral("192.168.1.32")},
                      WaiterDevice{.tokenHash = QStringLiteral("c"), .name = QStringLiteral("Kitchen display"),
                                   .ip = QStringLiteral("192.168.1.40")}});
  dialog->setWindowFlags(Qt::Widget);
  return dialog;
}};

// The button is off while the manager's step runs, so a second click cannot start another one. Row
// and dialog may both be gone when the step ends, hence the QPointers. A dialog that has gone
// meanwhile approves nothing, even if the manager agreed.
Task<void> allowDevice(QPointer<QPushButton> button, QPointer<WaiterApprovalDialog> dialog,
                       ProviderContainer* container, QString tokenHash) {
  button->setEnabled(false);
  const bool approved = co_await managerApprovesWithPin(dialog.data(), container);
  if (button) button->setEnabled(true);
  if (!approved || !dialog) co_return;
  co_await container->notifier(waiterServerProvider)->approve(tokenHash);
}

// Unlike allowing, this takes no manager's step: the device is revoked at once.
Task<void> denyDevice(ProviderContainer* container, QString tokenHash) {
  co_await container->notifier(waiterServerProvider)->revoke(tokenHash);
}

QString aboutDevice(const WaiterDevice& device) {
  QString about = device.name;
  if (device.ip) about += QStringLiteral("  (") + *device.ip + QLatin1Char(')');
  return about;
}

}  // namespace

// Builds the frame only: title, advice and list stay empty until the first setWaiting().
WaiterApprovalDialog::WaiterApprovalDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container) {
  setObjectName(QStringLiteral("waiterApprovalDialog"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 18);
  column->setSpacing(12);
  column->addWidget(new MaterialIcon(QStringLiteral("smartphone"), 36, IconStyle::outlined, this), 0, Qt::AlignHCenter);
  title_ = new QLabel(this);
  setTextStyle(title_, TextStyle::titleLarge);
  title_->setAlignment(Qt::AlignHCenter);
  title_->setWordWrap(true);
  column->addWidget(title_);
  advice_ = new QLabel(this);
  advice_->setObjectName(QStringLiteral("waiterApprovalText"));
  advice_->setWordWrap(true);
  advice_->setMinimumWidth(280);
  column->addWidget(advice_);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setMaximumHeight(kApprovalListHeight);
  // Long device names wrap in their labels, so the list needs to scroll only up and down.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* listHost = new QWidget(scroll);
  list_ = new QVBoxLayout(listHost);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(6);
  scroll->setWidget(listHost);
  column->addWidget(scroll);
}

QString WaiterApprovalDialog::title() const { return title_->text(); }

// at() throws std::out_of_range for a row that does not exist, as it does in allowButton() and
// denyButton().
QString WaiterApprovalDialog::rowText(int row) const { return rows_.at(row).text->text(); }

// Builds the row as a child of the list's host but does not add it to the layout; setWaiting()
// does that after storing it in rows_.
WaiterApprovalDialog::Row WaiterApprovalDialog::makeRow(const WaiterDevice& device) {
  auto* widget = new QWidget(list_->parentWidget());
  widget->setObjectName(QStringLiteral("waiterApprovalRow"));
  auto* line = new QHBoxLayout(widget);
  line->setContentsMargins(0, 0, 0, 0);
  auto* text = new QLabel(aboutDevice(device), widget);
  // The name is text from outside: QLabel's automatic format would render markup in it, plain text
  // shows it as it is.
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  line->addWidget(text, 1);
  auto* deny = new QPushButton(QStringLiteral("Deny"), widget);
  setButtonKind(deny, ButtonKind::text);
  deny->setStyleSheet(QStringLiteral("color: #E53E3E;"));
  auto* allow = new QPushButton(QStringLiteral("Allow"), widget);
  setButtonKind(allow, ButtonKind::filled);
  // Neither is the default: a scanner's Enter must not answer for the counter.
  deny->setAutoDefault(false);
  allow->setAutoDefault(false);
  line->addWidget(deny);
  line->addWidget(allow);
  // The clicks come long after this call, when the device passed in may no longer exist, so the
  // lambdas hold their own copy of the hash.
  const QString tokenHash = device.tokenHash;
  connect(allow, &QPushButton::clicked, this, [this, allow, tokenHash] {
    spawn(allowDevice(QPointer(allow), QPointer(this), &container_, tokenHash));
  });
  connect(deny, &QPushButton::clicked, this, [this, tokenHash] { spawn(denyDevice(&container_, tokenHash)); });
  return Row{tokenHash, widget, text, allow, deny};
}

// Matches rows to devices by token hash. With rows a and b and the new list b, c, row a goes, b
// stays untouched and c is added at the end.
void WaiterApprovalDialog::setWaiting(std::vector<WaiterDevice> devices) {
  waiting_ = std::move(devices);
  // Rows stay as they are while their device waits, so a button being pressed is never swapped.
  std::erase_if(rows_, [this](const Row& row) {
    const bool waits = std::any_of(waiting_.begin(), waiting_.end(),
                                   [&row](const WaiterDevice& device) { return device.tokenHash == row.tokenHash; });
    // Deleted later, so that a click on this row's own button that is still being handled can
    // finish first.
    if (!waits) row.widget->deleteLater();
    return !waits;
  });
  for (const WaiterDevice& device : waiting_) {
    const bool shown = std::any_of(rows_.begin(), rows_.end(),
                                   [&device](const Row& row) { return row.tokenHash == device.tokenHash; });
    // A device already shown keeps the text its row was made with, even if its name or address
    // differs in the new list.
    if (shown) continue;
    rows_.push_back(makeRow(device));
    list_->addWidget(rows_.back().widget);
  }
  const std::size_t count = waiting_.size();
  const QString title = count == 1 ? QStringLiteral("New phone wants to connect")
                                   : QString::number(count) + QStringLiteral(" phones want to connect");
  setWindowTitle(title);
  title_->setText(title);
  advice_->setText(count == 1 ? QStringLiteral("Allow it only if it is your waiter's phone. It will be able to see "
                                               "the menu and tables and send orders to the kitchen.")
                              : QStringLiteral("Allow only your waiters' phones. They will be able to see the menu "
                                               "and tables and send orders to the kitchen."));
  // done() is called because reject() is overridden to do nothing. A dialog that is not on screen
  // is left alone, so an empty list before it opens does not finish it.
  if (count == 0 && isVisible()) done(QDialog::Accepted);
}

}  // namespace morvado

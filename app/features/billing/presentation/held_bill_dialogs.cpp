/*
 * Puts the current cart aside as a held bill and brings one back, with the billing controller
 * doing the work on the cart. Holding and recalling run as static coroutines that keep the dialog
 * and its host by QPointer, since either may be gone when the answer comes; the dialog closes only
 * on success, so a failed try can be repeated. holding_ and recalling_ stop a second start while
 * one is running. The recall dialog does not edit its own list: it listens to heldBillsProvider
 * and rebuilds the rows from what that reports.
 */
#include "features/billing/presentation/held_bill_dialogs.h"

#include "core/l10n/currency_notifier.h"
#include "core/logging/app_log.h"
#include "core/utils/clock.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/card.h"
#include "core/widgets/dialog_button_row.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/billing/presentation/register_dialogs.h"
#include "features/billing/presentation/register_message_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace morvado {

namespace {

constexpr std::chrono::seconds kHeldBillMessageTime{4};
constexpr int kRecallWidth = 400;
constexpr int kRecallHeight = 300;

QLabel* dialogTitle(const QString& icon, const QColor& colour, const QString& text, QDialog* dialog,
                    QVBoxLayout* column) {
  auto* row = new QHBoxLayout;
  auto* glyph = new MaterialIcon(icon, 24, IconStyle::filled, dialog);
  glyph->setColor(colour);
  auto* title = new QLabel(text, dialog);
  setTextStyle(title, TextStyle::titleLarge);
  row->addWidget(glyph);
  row->addWidget(title, 1);
  column->addLayout(row);
  dialog->setWindowTitle(text);
  return title;
}

QString quoted(const QString& label) { return QStringLiteral("\"") + label + QStringLiteral("\""); }

}  // namespace

// Tests the largest unit first and drops the remainder: 7199 seconds give "1h ago" and 90000 give
// "1d ago". A time later than now gives a negative number and so "just now".
QString heldAgeText(const QDateTime& heldAt, const QDateTime& now) {
  const qint64 seconds = heldAt.secsTo(now);
  if (seconds >= 86400) return QStringLiteral("%1d ago").arg(seconds / 86400);
  if (seconds >= 3600) return QStringLiteral("%1h ago").arg(seconds / 3600);
  if (seconds >= 60) return QStringLiteral("%1m ago").arg(seconds / 60);
  return QStringLiteral("just now");
}

// Counts the bills held at this moment: with two held, the next is offered as "Bill #3".
QString defaultHoldLabel(ProviderContainer& container) {
  return QStringLiteral("Bill #%1").arg(container.read(heldBillsProvider).size() + 1);
}

HoldBillDialog::HoldBillDialog(ProviderContainer& container, QString label, int lineCount, QWidget* host)
    : QDialog(host), container_(container), host_(host) {
  setObjectName(QStringLiteral("holdBillDialog"));
  auto* column = new QVBoxLayout(this);
  dialogTitle(QStringLiteral("pause_circle"), kRegisterOrange, QStringLiteral("Hold Bill"), this, column);
  column->addWidget(new QLabel(QStringLiteral("%1 items will be held for later.").arg(lineCount), this));
  auto* caption = new QLabel(QStringLiteral("Label (optional)"), this);
  setInputLabel(caption);
  label_ = new QLineEdit(label, this);
  label_->setObjectName(QStringLiteral("holdLabel"));
  column->addWidget(caption);
  column->addWidget(label_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  setButtonKind(cancel, ButtonKind::text);
  hold_ = new QPushButton(QStringLiteral("Hold"), this);
  hold_->setObjectName(QStringLiteral("hold"));
  hold_->setStyleSheet(filledButtonStyle(kRegisterOrange));
  // Enter in the label field already calls hold() through returnPressed. An auto-default button
  // would react to the same key, and it could be Cancel.
  cancel->setAutoDefault(false);
  hold_->setAutoDefault(false);
  buttons->addWidget(cancel);
  buttons->addWidget(hold_);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(hold_, &QPushButton::clicked, this, &HoldBillDialog::hold);
  connect(label_, &QLineEdit::returnPressed, this, &HoldBillDialog::hold);
  setMinimumWidth(340);
  label_->setFocus();
}

void HoldBillDialog::hold() {
  // Disabling the button is not enough, since Enter in the label field also leads here.
  if (holding_) return;
  holding_ = true;
  hold_->setEnabled(false);
  // Stored as typed: only an empty label gets the default.
  const QString label = label_->text().isEmpty() ? QStringLiteral("Held Bill") : label_->text();
  spawn(holdSteps(this, host_, &container_, label));
}

// The label is the coroutine's own copy, so the message at the end does not need the dialog, which
// may be deleted once accepted.
Task<void> HoldBillDialog::holdSteps(QPointer<HoldBillDialog> self, QPointer<QWidget> host,
                                     ProviderContainer* container, QString label) {
  // Stays empty both when holdBill throws and when it returns no id, so both take the same way
  // back; only the exception is logged.
  std::optional<std::int64_t> held;
  try {
    Task<std::optional<std::int64_t>> holding = container->notifier(billingControllerProvider)->holdBill(label);
    held = co_await std::move(holding);
  } catch (...) {
    AppLog::w(QStringLiteral("Hold bill failed"), std::current_exception());
  }
  if (!held) {
    // The cart stays as it was; the dialog stays open to try again.
    if (self) {
      // Both locks are undone together: the flag lets Enter through again, the button the mouse.
      self->holding_ = false;
      self->hold_->setEnabled(true);
    }
    co_return;
  }
  if (self) self->accept();
  if (host) showAppSnackBar(quoted(label) + QStringLiteral(" held"), kRegisterOrange, kHeldBillMessageTime);
}

RecallBillDialog::RecallBillDialog(ProviderContainer& container, QWidget* host)
    : QDialog(host), container_(container), host_(host) {
  setObjectName(QStringLiteral("recallBillDialog"));
  auto* column = new QVBoxLayout(this);
  dialogTitle(QStringLiteral("play_circle"), kRegisterGreen, QStringLiteral("Recall Held Bill"), this, column);
  content_ = new QStackedWidget(this);
  content_->setFixedSize(kRecallWidth, kRecallHeight);
  auto* empty = new QLabel(QStringLiteral("No held bills"), content_);
  empty->setObjectName(QStringLiteral("noHeldBills"));
  empty->setAlignment(Qt::AlignCenter);
  content_->addWidget(empty);
  column->addWidget(content_);
  addDialogButtonRow(this, column);
  // Comes after content_ is built, because showHeld works on it. From here on changes to the held
  // bills reach the dialog through this subscription, kept in held_.
  held_ = container_.listen(
      heldBillsProvider, [this](const std::vector<HeldCart>& held) { showHeld(held); }, true);
}

// Takes its own copy and rebuilds all rows. The "No held bills" label stays at index 0 throughout;
// the scroll area, if there is one, is the second page and is replaced each time.
void RecallBillDialog::showHeld(std::vector<HeldCart> held) {
  shown_ = std::move(held);
  if (list_) {
    content_->removeWidget(list_);
    // Deleted later, not at once, because the change may stem from a click on a row that is still
    // being handled.
    list_->deleteLater();
    list_ = nullptr;
  }
  if (shown_.empty()) {
    content_->setCurrentIndex(0);
    return;
  }
  const CurrencyFormatter money = container_.read(currencyFormatterProvider);
  // Read once, so that all rows are measured against the same moment. The ages stand still until
  // the next rebuild.
  const QDateTime now = container_.read(clockProvider)->now();
  auto* scroll = new QScrollArea(content_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* rows = new QWidget(scroll);
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  for (const HeldCart& held : shown_) {
    // Clicks on the labels fall through to the row's button.
    auto* row = new QPushButton(rows);
    row->setObjectName(QStringLiteral("held_%1").arg(held.row().id));
    row->setFlat(true);
    row->setMinimumHeight(56);
    row->setAutoDefault(false);
    auto* line = new QHBoxLayout(row);
    auto* tile = new MaterialIcon(QStringLiteral("pause"), 22, IconStyle::filled, row);
    tile->setColor(kRegisterOrange);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: rgba(237, 137, 54, 40); border-radius: 8px;"));
    line->addWidget(tile);
    auto* texts = new QVBoxLayout;
    auto* title = new ElidedLabel(held.row().label, row);
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    const QString age = heldAgeText(held.row().heldAt, now);
    // A bill that cannot be read still gets a row, so that it can be discarded: the error takes
    // the place of the count and the age, and the total below is left out.
    auto* second = new ElidedLabel(held.isReadable() ? QStringLiteral("%1 items \u2022 %2").arg(held.lines().size()).arg(age)
                                                     : held.readError(),
                                   row);
    second->setObjectName(QStringLiteral("heldDetails"));
    setTextStyle(second, TextStyle::bodySmall);
    texts->addWidget(title);
    texts->addWidget(second);
    line->addLayout(texts, 1);
    if (held.isReadable()) {
      auto* total = new QLabel(money.format(held.total().rupees(), true), row);
      total->setStyleSheet(QStringLiteral("font-weight: 600;"));
      line->addWidget(total);
    }
    // Sits inside the row's button but takes its own clicks, so discarding does not also recall
    // the bill.
    auto* discardButton = new QToolButton(row);
    discardButton->setObjectName(QStringLiteral("discard"));
    discardButton->setToolTip(QStringLiteral("Discard"));
    discardButton->setAutoRaise(true);
    discardButton->setIcon(materialIcon(QStringLiteral("delete"), 20, IconStyle::outlined, kRegisterRed));
    line->addWidget(discardButton);
    connect(discardButton, &QToolButton::clicked, this, [this, id = held.row().id] { discard(id); });
    // Captures a copy of the bill: held refers into shown_, which the next showHeld replaces.
    connect(row, &QPushButton::clicked, this, [this, held] { recall(held); });
    column->addWidget(row);
  }
  column->addStretch();
  scroll->setWidget(rows);
  list_ = scroll;
  // addWidget returns the new page's index, so the list shows without a fixed number.
  content_->setCurrentIndex(content_->addWidget(scroll));
}

void RecallBillDialog::discard(std::int64_t heldId) { spawn(discardSteps(&container_, heldId)); }

// Needs no pointer to the dialog, as it touches none of its widgets; the row goes when the
// listener brings a list without this bill.
Task<void> RecallBillDialog::discardSteps(ProviderContainer* container, std::int64_t heldId) {
  Task<int> deleting = container->read(heldBillsRepositoryProvider)->deleteHeldBill(heldId);
  co_await std::move(deleting);
}

void RecallBillDialog::recall(const HeldCart& held) {
  if (recalling_) return;
  // A recall is refused while the register has lines, so the current bill is not mixed with the
  // held one or lost. The cart is read at the click, not when the dialog opened.
  if (!container_.read(billingControllerProvider).items.empty()) {
    showAppSnackBar(QStringLiteral("Hold or finish the current bill before recalling another"), QColor(),
                    kHeldBillMessageTime);
    return;
  }
  recalling_ = true;
  spawn(recallSteps(this, host_, &container_, held));
}

// The bill is taken by value because the row it came from may be rebuilt or deleted during the
// wait.
Task<void> RecallBillDialog::recallSteps(QPointer<RecallBillDialog> self, QPointer<QWidget> host,
                                         ProviderContainer* container, HeldCart held) {
  bool recalled = false;
  try {
    Task<bool> recalling = container->notifier(billingControllerProvider)->recallHeldBill(held);
    recalled = co_await std::move(recalling);
  } catch (const HeldCartReadError& unreadable) {
    // An unreadable bill is told to the user in its own words; other exceptions go only to the
    // log.
    if (host) showAppSnackBar(QString::fromUtf8(unreadable.what()), kRegisterRed, kHeldBillMessageTime);
  } catch (...) {
    AppLog::w(QStringLiteral("Recall held bill failed"), std::current_exception());
  }
  // Released before the result is looked at, so that after a failure another bill, or the same
  // one, can be tried.
  if (self) self->recalling_ = false;
  if (!recalled) co_return;
  if (self) self->accept();
  if (host) showAppSnackBar(quoted(held.row().label) + QStringLiteral(" recalled"), kRegisterGreen, kHeldBillMessageTime);
}

// With an empty cart there is only a message and no dialog. The line count is passed as a number,
// so the dialog's text stays as it was at opening.
void showHoldBillDialog(QWidget* host, ProviderContainer& container) {
  const BillingState& cart = container.read(billingControllerProvider);
  if (cart.items.empty()) {
    showAppSnackBar(QStringLiteral("Cart is empty, nothing to hold"), kRegisterOrange, kHeldBillMessageTime);
    return;
  }
  auto* dialog = new HoldBillDialog(container, defaultHoldLabel(container), static_cast<int>(cart.items.size()), host);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void showRecallBillDialog(QWidget* host, ProviderContainer& container) {
  auto* dialog = new RecallBillDialog(container, host);
  // The dialog deletes itself on closing, which is why recallSteps tests its pointer after the
  // wait.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

}  // namespace morvado

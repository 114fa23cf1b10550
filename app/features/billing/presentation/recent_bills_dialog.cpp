/*
 * Lists the latest bills in a dialog, with a row of actions on each and a way to void one.
 * reload() starts a numbered load; when the newest one finishes, showBills swaps the waiting page
 * for a list or for the empty message. Row buttons spawn coroutines, and voidSteps reloads at its
 * end so the list follows the database. The load and void coroutines hold the dialog in a QPointer
 * and check it after each wait, since it can be closed meanwhile. The first part of the code seeds
 * sample bills for a picture of the dialog.
 */
#include "features/billing/presentation/recent_bills_dialog.h"

#include "core/widgets/app_snack_bar.h"
#include "core/widgets/card.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/dialog_button_row.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "domain/bill_label.h"
#include "features/billing/data/bill_repository.h"
#include "features/billing/presentation/bill_preview_dialog.h"
#include "features/billing/presentation/recent_bills_query.h"
#include "features/billing/presentation/register_dialogs.h"
#include "features/billing/presentation/register_message_colors.h"
#include "features/billing/presentation/void_reason_dialog.h"
#include "features/customers/data/customer_repository.h"
#include "features/billing/presentation/bill_pdf_sharing.h"
#include "features/billing/presentation/bill_reprint.h"
#include "features/inventory/presentation/stock_shot_catalogue.h"
#include "features/staff/data/current_staff.h"
#include "features/staff/data/staff_access.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>
#include <optional>

namespace morvado {

namespace {

constexpr int kRecentBillsWidth = 520;
constexpr int kContentHeight = 400;
constexpr std::chrono::seconds kRecentBillsMessageTime{4};
const QString kRecentBillTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm");
const QString kBulletJoin = QStringLiteral(" \u2022 ");

bool isVoided(const Bill& bill) { return bill.status == QString::fromLatin1(kVoidedBillStatus); }

// A morning's bills: a GST invoice, a cashier's bill, a voided one.
Task<void> seedRecentBillsShot(ProviderContainer* container) {
  std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
  // A fixed day, so the picture does not change with the date it is drawn on.
  const QDate day(2025, 1, 31);
  const BillsCompanion bills[] = {
      {.billDateTime = QDateTime(day, QTime(9, 12)), .totalAmount = 240.0, .paymentMode = QStringLiteral("Cash"),
       .billNumber = std::int64_t{1}},
      {.billDateTime = QDateTime(day, QTime(9, 40)), .totalAmount = 95.5, .paymentMode = QStringLiteral("UPI"),
       .billNumber = std::int64_t{2}, .status = QStringLiteral("voided"),
       .voidReason = QStringLiteral("Duplicate bill"), .staffName = QStringLiteral("Asha")},
      {.billDateTime = QDateTime(day, QTime(10, 5)), .totalAmount = 1180.0, .taxAmount = 180.0,
       .paymentMode = QStringLiteral("Card"), .billNumber = std::int64_t{3}, .staffName = QStringLiteral("Ravi"),
       .invoiceNo = QStringLiteral("INV/2024-25/0001")},
      {.billDateTime = QDateTime(day, QTime(10, 31)), .totalAmount = 60.0, .paymentMode = QStringLiteral("Cash"),
       .billNumber = std::int64_t{4}, .staffName = QStringLiteral("Asha")},
  };
  // Each insert is awaited before the next begins, so the bills are written in the order of the
  // array.
  for (const BillsCompanion& bill : bills) {
    Task<std::int64_t> inserting = database->insert(database->bills(), bill);
    co_await std::move(inserting);
  }
}

Task<void> settleRecentBillsShot(QPointer<RecentBillsDialog> dialog, ProviderContainer* container) {
  co_await seedRecentBillsShot(container);
  // The dialog began its first load in its constructor, perhaps before the bills were written.
  // This newer run replaces that one's result.
  if (dialog) dialog->reload();
  // A dialog that is gone also ends the wait, as it could never report itself loaded.
  co_await untilShown(*container, [dialog] { return !dialog || dialog->loaded(); });
}

const ShotRegistration kRecentBillsShot{"recent-bills", [](ProviderContainer& container, const ShotOptions&) {
                                          auto* dialog = new RecentBillsDialog(container);
                                          return ShotSubject{dialog, [dialog = QPointer(dialog), &container] {
                                                               return settleRecentBillsShot(dialog, &container);
                                                             }};
                                        }};

// The tip doubles as the object name, so rewording a tooltip also changes the name by which the
// button can be found.
QToolButton* actionButton(const QString& icon, const QString& tip, const QColor& colour, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(tip);
  button->setToolTip(tip);
  button->setAutoRaise(true);
  button->setIcon(materialIcon(icon, 20, IconStyle::outlined, colour));
  return button;
}

}  // namespace

RecentBillsDialog::RecentBillsDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container), money_(container.read(currencyFormatterProvider)) {
  setObjectName(QStringLiteral("recentBillsDialog"));
  setWindowTitle(QStringLiteral("Recent Bills"));
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(windowTitle(), this);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);

  content_ = new QStackedWidget(this);
  // The size is fixed so the dialog does not jump when the waiting page gives way to the list.
  content_->setFixedSize(kRecentBillsWidth, kContentHeight);
  auto* waiting = new QWidget(content_);
  auto* waitingLayout = new QVBoxLayout(waiting);
  waitingLayout->addWidget(new CircularProgressIndicator(32, 3, waiting), 0, Qt::AlignCenter);
  // Page 0. A stacked widget shows the first page it is given, so the spinner is up before any
  // load ends.
  content_->addWidget(waiting);
  auto* empty = new QLabel(QStringLiteral("No bills yet"), content_);
  empty->setObjectName(QStringLiteral("noBills"));
  empty->setAlignment(Qt::AlignCenter);
  // Page 1, which showBills selects by that number; a page added before it would break that.
  content_->addWidget(empty);
  column->addWidget(content_);

  addDialogButtonRow(this, column);
  // Comes last because the load's result goes into the pages built above.
  reload();
}

// Raises the run number, which makes any load still under way out of date. The page on show stays
// until the new result arrives.
void RecentBillsDialog::reload() {
  loading_ = true;
  spawn(load(this, &container_, ++runs_));
}

Task<void> RecentBillsDialog::load(QPointer<RecentBillsDialog> self, ProviderContainer* container, int run) {
  std::vector<Bill> bills;
  try {
    Task<std::vector<Bill>> reading =
        loadRecentBills(container->read(appDatabaseProvider), recentBillsStaffFilter(*container));
    bills = co_await std::move(reading);
  } catch (...) {
    bills.clear();  // shown as "No bills yet"
  }
  // Drops the result of an overtaken load. If run 1 is still reading when a reload starts run 2,
  // runs_ is 2 and run 1 ends here, whichever finishes first. The null check must come before
  // runs_ is read.
  if (!self || run != self->runs_) co_return;
  // Reached by the newest run alone, so loading_ stays true while a later load is still on its
  // way.
  self->loading_ = false;
  self->showBills(bills);
}

void RecentBillsDialog::showBills(const std::vector<Bill>& bills) {
  if (list_) {
    content_->removeWidget(list_);
    // deleteLater leaves the old rows alive until control is back in the event loop, so a row's
    // button is not destroyed while its click is still being handled.
    list_->deleteLater();
    // An empty result returns below without a new list, and the next call must not remove the old
    // one again.
    list_ = nullptr;
  }
  if (bills.empty()) {
    content_->setCurrentIndex(1);
    return;
  }
  auto* scroll = new QScrollArea(content_);
  scroll->setObjectName(QStringLiteral("billList"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* rows = new QWidget(scroll);
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (std::size_t index = 0; index < bills.size(); ++index) {
    // The line goes before each row but the first, so three bills get two dividers and none hangs
    // at the end.
    if (index > 0) column->addWidget(new Divider(rows));
    column->addWidget(billRow(bills[index], rows));
  }
  // Takes up the spare height, so a few bills stay at the top instead of spreading over the area.
  column->addStretch();
  scroll->setWidget(rows);
  list_ = scroll;
  // addWidget returns the index of the new page, so nothing here depends on its number.
  content_->setCurrentIndex(content_->addWidget(scroll));
}

QWidget* RecentBillsDialog::billRow(const Bill& bill, QWidget* parent) {
  auto* row = new QWidget(parent);
  // Named by the bill's id, so one row can be found among the others.
  row->setObjectName(QStringLiteral("bill_%1").arg(bill.id));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(8, 6, 4, 6);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  const bool voided = isVoided(bill);
  auto* title = new ElidedLabel(formatBillLabel(bill) + (voided ? QStringLiteral("  \u2022 VOID") : QString()), row);
  title->setObjectName(QStringLiteral("billTitle"));
  title->setStyleSheet(QStringLiteral("font-weight: 600;"));
  if (voided) {
    QFont struck = title->font();
    struck.setStrikeOut(true);
    title->setFont(struck);
    // A new style sheet replaces the earlier one, so the weight has to be given again.
    title->setStyleSheet(
        QStringLiteral("font-weight: 600; text-decoration: line-through; color: %1;").arg(kRegisterRed.name()));
  }
  QStringList details{bill.billDateTime.toLocalTime().toString(kRecentBillTimeFormat)};
  // Absent and empty names are both left out, so no bullet stands beside a blank. The sample's
  // voided bill reads "2025-01-31 09:40 • Asha • Reason: Duplicate bill".
  if (bill.staffName && !bill.staffName->isEmpty()) details << *bill.staffName;
  if (voided && bill.voidReason && !bill.voidReason->isEmpty()) details << QStringLiteral("Reason: ") + *bill.voidReason;
  auto* second = new ElidedLabel(details.join(kBulletJoin), row);
  second->setObjectName(QStringLiteral("billDetails"));
  setTextStyle(second, TextStyle::bodySmall);
  texts->addWidget(title);
  texts->addWidget(second);
  // The stretch of 1 gives the texts the spare width and keeps the total and the buttons at the
  // right edge.
  line->addLayout(texts, 1);

  auto* total = new QLabel(money_.format(bill.totalAmount, true), row);
  total->setObjectName(QStringLiteral("billTotal"));
  total->setStyleSheet(QStringLiteral("font-weight: 600;"));
  line->addWidget(total);
  const QColor plain = palette().color(QPalette::WindowText);
  QToolButton* preview = actionButton(QStringLiteral("visibility"), QStringLiteral("Preview"), plain, row);
  QToolButton* share = actionButton(QStringLiteral("share"), QStringLiteral("Share / save PDF"), plain, row);
  QToolButton* reprint = actionButton(QStringLiteral("print"), QStringLiteral("Reprint"), plain, row);
  line->addWidget(preview);
  line->addWidget(share);
  line->addWidget(reprint);
  // The bill is captured by value: the reference points into the vector held by load, which is
  // gone by the time anyone clicks. The two actions below need just the id.
  connect(preview, &QToolButton::clicked, this, [this, bill] { spawn(showBillPreview(this, container_, bill)); });
  connect(share, &QToolButton::clicked, this,
          [this, id = bill.id] { spawn(shareBillPdf(this, container_, id, std::nullopt)); });
  connect(reprint, &QToolButton::clicked, this, [this, id = bill.id] { spawn(reprintBill(this, container_, id)); });
  // A voided bill gets no void button, so it cannot be voided a second time from its row.
  if (!voided) {
    QToolButton* voiding = actionButton(QStringLiteral("block"), QStringLiteral("Void bill"), kRegisterRed, row);
    line->addWidget(voiding);
    connect(voiding, &QToolButton::clicked, this, [this, bill] { voidBill(bill); });
  }
  return row;
}

void RecentBillsDialog::voidBill(const Bill& bill) { spawn(voidSteps(this, &container_, bill)); }

// Checks the right to void, asks for a reason, voids, reports and reloads. The bill is a copy,
// since the row it came from may be replaced during the waits.
Task<void> RecentBillsDialog::voidSteps(QPointer<RecentBillsDialog> self, ProviderContainer* container, Bill bill) {
  // Asked at the click rather than when the rows are built, so the button shows for all staff and
  // the current role decides.
  if (!container->read(canManageProvider)) {
    showAppSnackBar(QStringLiteral("Only an Owner or Admin can void bills"), kRegisterRed, kRecentBillsMessageTime);
    co_return;
  }
  const QString label = formatBillLabel(bill);
  Task<std::optional<QString>> asking = showVoidReasonDialog(self, label);
  const std::optional<QString> reason = co_await std::move(asking);
  // No reason means nothing is voided; neither does a dialog closed while the question was open.
  if (!reason || !self) co_return;
  bool voided = false;
  std::optional<QString> refusal;
  try {
    Task<bool> voiding = container->read(billRepositoryProvider)
                             ->voidBill(bill.id, container->read(customerRepositoryProvider), *reason,
                                        currentStaffName(*container));
    voided = co_await std::move(voiding);
  } catch (const BillVoidRefused& refused) {
    // Kept as text because the message is shown further down, where success and failure meet.
    refusal = QString::fromUtf8(refused.what());
  }
  if (!self) co_return;
  if (voided) {
    showAppSnackBar(label + QStringLiteral(" voided \u2014 stock restored"), kRegisterRed, kRecentBillsMessageTime);
  } else {
    // A plain false carries no explanation, so the general sentence stands in when there was no
    // refusal text.
    showAppSnackBar(refusal.value_or(QStringLiteral("Could not void bill")), kRegisterRed, kRecentBillsMessageTime);
  }
  // Runs after a refusal too: the bill may have changed since the list was read, and the rows
  // should show how it stands now.
  self->reload();
}

void showRecentBillsDialog(QWidget* host, ProviderContainer& container) {
  auto* dialog = new RecentBillsDialog(container, host);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // open() returns at once and leaves the dialog modal to its host. It deletes itself on closing,
  // which the QPointers in load and voidSteps then notice.
  dialog->open();
}

}  // namespace morvado

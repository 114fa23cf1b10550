/*
 * Shows one bill in a dialog whose body is a stack: a spinner first, then a message or the bill's
 * lines once the read has ended. The constructor builds the frame and starts load, which reads the
 * lines; time, customer and totals come from the Bill passed in. Voiding is a second coroutine
 * that checks the right, asks for a reason, calls the repository, then tells the caller and closes
 * the dialog. Both coroutines hold the dialog through a QPointer, since it can be deleted while
 * they wait.
 */
#include "features/reports/presentation/bill_history_items_dialog.h"

#include "core/l10n/currency_notifier.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/card.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "domain/bill_label.h"
#include "features/billing/data/bill_repository.h"
#include "features/billing/presentation/void_reason_dialog.h"
#include "features/customers/data/customer_repository.h"
#include "features/reports/presentation/report_widgets.h"
#include "features/staff/data/current_staff.h"
#include "features/staff/data/staff_access.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace morvado {

namespace {

constexpr int kHistoryItemsWidth = 460;
// Caps the whole bill page, with its headings and totals, not the lines alone.
constexpr int kHistoryItemsMostHeight = 420;
constexpr std::chrono::seconds kHistoryVoidMessageTime{4};

// Whole quantities lose their decimals and the rest get two: 3.0 gives "3" and 1.5 gives "1.50". A
// tiny fraction still takes the second path, so 2.001 reads "2.00".
QString historyQuantityText(double quantity) {
  if (quantity == std::trunc(quantity)) return QString::number(static_cast<qint64>(quantity));
  return QString::number(quantity, 'f', 2);
}

// Label left, value right; the total row in the heavier weights.
QWidget* historyBillTotalRow(const QString& label, const QString& value, const QColor& colour, bool bold,
                             const char* name, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 2, 0, 2);
  // The stretch of 1 goes to the label, which pushes the value to the right edge.
  line->addWidget(reportLabel(label, bold ? 15 : 13, bold ? 700 : 500, colour, row), 1);
  QLabel* shown = reportLabel(value, bold ? 15 : 13, bold ? 800 : 600, colour, row);
  shown->setObjectName(QString::fromLatin1(name));
  line->addWidget(shown);
  return row;
}

}  // namespace

// The body reads bill_ throughout, since the parameter has been moved from by then.
BillHistoryItemsDialog::BillHistoryItemsDialog(ProviderContainer& container, Bill bill, bool dark,
                                               std::function<void()> voided, QWidget* parent)
    : QDialog(parent), container_(container), bill_(std::move(bill)), dark_(dark) {
  setObjectName(QStringLiteral("billHistoryItemsDialog"));
  const QString label = formatBillLabel(bill_);
  setWindowTitle(label);
  auto* column = new QVBoxLayout(this);
  // As large as what it shows, whatever the window.
  column->setSizeConstraint(QLayout::SetFixedSize);
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(new MaterialIcon(QStringLiteral("receipt_long"), 22, IconStyle::outlined, this));
  auto* title = new QLabel(label, this);
  title->setObjectName(QStringLiteral("historyItemsTitle"));
  title->setWordWrap(true);
  setTextStyle(title, TextStyle::titleLarge);
  titleRow->addWidget(title, 1);
  column->addLayout(titleRow);

  // The first page added to a stack becomes its current one, so the spinner shows until
  // showMessage or showLines adds a page and switches to it.
  content_ = new QStackedWidget(this);
  content_->setFixedWidth(kHistoryItemsWidth);
  auto* waiting = new QWidget(content_);
  waiting->setFixedHeight(120);
  auto* centre = new QVBoxLayout(waiting);
  centre->addWidget(new CircularProgressIndicator(32, 3, waiting), 0, Qt::AlignCenter);
  content_->addWidget(waiting);
  column->addWidget(content_);

  auto* actions = new QHBoxLayout;
  // A voided bill gets no button, so void_ stays null and callers of voidButton() have to allow
  // for that.
  if (bill_.status == QString::fromLatin1(kVoidedBillStatus)) {
    QString text = QStringLiteral("VOID");
    // A reason that is absent or empty leaves the bare "VOID", without a dangling dash.
    if (bill_.voidReason && !bill_.voidReason->isEmpty()) text += QStringLiteral(" \u2014 ") + *bill_.voidReason;
    QLabel* mark = reportLabel(text, 14, 700, ReportPalette::bad, this);
    mark->setObjectName(QStringLiteral("historyVoidMark"));
    mark->setWordWrap(true);
    actions->addWidget(mark, 1);
  } else {
    void_ = new QPushButton(QStringLiteral("Void bill"), this);
    void_->setObjectName(QStringLiteral("historyVoidBill"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then start
    // a void.
    void_->setAutoDefault(false);
    setButtonKind(void_, ButtonKind::text);
    void_->setStyleSheet(QStringLiteral("color: %1;").arg(ReportPalette::bad.name()));
    actions->addWidget(void_);
    actions->addStretch();
    // The callback is handed on as a copy, because the button can be clicked again after a
    // cancelled or refused attempt.
    connect(void_, &QPushButton::clicked, this, [this, voided = std::move(voided)] {
      spawn(voidSteps(this, &container_, bill_, voided));
    });
  }
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("historyItemsClose"));
  close->setAutoDefault(false);
  setButtonKind(close, ButtonKind::text);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  actions->addWidget(close);
  column->addLayout(actions);
  // Comes last because load puts its result into content_, which has to exist however soon the
  // coroutine gets there.
  spawn(load(this, &container_, bill_.id));
}

// Static, with the id as a value, so that nothing of the dialog is needed while the read is
// pending. The container is a bare pointer and has to outlive the read.
Task<void> BillHistoryItemsDialog::load(QPointer<BillHistoryItemsDialog> dialog, ProviderContainer* container,
                                        std::int64_t billId) {
  std::optional<BillWithItems> found;
  try {
    // An exception and an empty result end alike, with no value in found, and both give the "Could
    // not load" message.
    found = co_await container->read(billRepositoryProvider)->getBillWithItems(billId);
  } catch (...) {
    found.reset();  // shown as not loaded
  }
  if (!dialog) co_return;
  // Set after a failed read too: it says that the waiting is over, not that there are lines.
  dialog->loaded_ = true;
  if (!found) {
    dialog->showMessage(QStringLiteral("Could not load invoice items"));
  } else if (found->items.empty()) {
    dialog->showMessage(QStringLiteral("No line items on this bill"));
  } else {
    dialog->showLines(found->items);
  }
}

void BillHistoryItemsDialog::showMessage(const QString& text) {
  const ReportPalette palette = ReportPalette::of(dark_);
  QLabel* label = reportLabel(text, 13, 400, palette.secondary, content_);
  label->setObjectName(QStringLiteral("historyItemsMessage"));
  label->setAlignment(Qt::AlignCenter);
  // Equal to the spinner page's fixed height, so a short message takes over without the dialog
  // changing size.
  label->setMinimumHeight(120);
  // addWidget returns the new page's index, so the switch does not depend on how many pages the
  // stack holds.
  content_->setCurrentIndex(content_->addWidget(label));
}

// Builds the page from top to bottom and measures it at the end. The totals sit below the scroll
// area, not in it, so they stay in view however many lines there are.
void BillHistoryItemsDialog::showLines(const std::vector<BillItem>& items) {
  const ReportPalette palette = ReportPalette::of(dark_);
  const CurrencyFormatter money = container_.read(currencyFormatterProvider);
  auto* holder = new QWidget(content_);
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* when = new QHBoxLayout;
  when->addWidget(reportLabel(bill_.billDateTime.toString(QStringLiteral("MMM d, yyyy \u00b7 h:mm AP")), 13, 500,
                              palette.text, holder),
                  1);
  when->addWidget(reportLabel(bill_.paymentMode, 13, 600, palette.text, holder));
  column->addLayout(when);
  // A name made of blanks counts as none and gets no row.
  if (bill_.customerName && !bill_.customerName->trimmed().isEmpty()) {
    column->addWidget(reportLabel(*bill_.customerName, 13, 400, palette.secondary, holder));
  }
  column->addWidget(new Divider(holder));
  auto* heading = new QHBoxLayout;
  heading->addWidget(reportLabel(QStringLiteral("Item"), 12, 700, palette.secondary, holder), 1);
  QLabel* qtyHeading = reportLabel(QStringLiteral("Qty"), 12, 700, palette.secondary, holder);
  // The 56 here and the 96 for the total are repeated in the line cells below; headings and
  // columns line up only while the numbers match.
  qtyHeading->setMinimumWidth(56);
  qtyHeading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  heading->addWidget(qtyHeading);
  QLabel* totalHeading = reportLabel(QStringLiteral("Total"), 12, 700, palette.secondary, holder);
  totalHeading->setMinimumWidth(96);
  totalHeading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  heading->addWidget(totalHeading);
  column->addLayout(heading);
  column->addWidget(new Divider(holder));

  // Made without a parent, as the scroll area takes ownership in setWidget.
  auto* lines = new QWidget;
  auto* lineColumn = new QVBoxLayout(lines);
  lineColumn->setContentsMargins(0, 0, 0, 0);
  lineColumn->setSpacing(4);
  for (std::size_t index = 0; index < items.size(); ++index) {
    const BillItem& item = items[index];
    if (index > 0) lineColumn->addWidget(new Divider(lines));
    auto* row = new QWidget(lines);
    row->setObjectName(QStringLiteral("historyItemLine"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    QLabel* name = reportLabel(item.itemName, 13, 500, palette.text, row);
    name->setObjectName(QStringLiteral("historyItemName"));
    name->setWordWrap(true);
    names->addWidget(name);
    // An item priced at zero or less shows its name alone, without the "@" line.
    if (item.itemPrice > 0) {
      names->addWidget(reportLabel(QStringLiteral("@ ") + money.format(item.itemPrice), 11, 400, palette.secondary, row));
    }
    line->addLayout(names, 1);
    QLabel* quantity = reportLabel(historyQuantityText(item.quantity), 13, 400, palette.text, row);
    quantity->setObjectName(QStringLiteral("historyItemQty"));
    quantity->setMinimumWidth(56);
    quantity->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(quantity);
    QLabel* total = reportLabel(money.format(item.total), 13, 600, palette.text, row);
    total->setObjectName(QStringLiteral("historyItemTotal"));
    total->setMinimumWidth(96);
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(total);
    lineColumn->addWidget(row);
  }
  // The resizable scroll area stretches this widget to its viewport; the stretch takes the spare
  // height, which would otherwise spread the rows apart.
  lineColumn->addStretch();
  auto* scroll = new QScrollArea(holder);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  scroll->setWidget(lines);
  column->addWidget(scroll, 1);
  column->addWidget(new Divider(holder));
  // Discount and tax get a row only above zero. The minus belongs to the text, since the amount
  // itself is positive here.
  if (bill_.discountAmount > 0) {
    column->addWidget(historyBillTotalRow(QStringLiteral("Discount"), QStringLiteral("-") + money.format(bill_.discountAmount),
                                          palette.secondary, false, "historyDiscount", holder));
  }
  if (bill_.taxAmount > 0) {
    column->addWidget(historyBillTotalRow(QStringLiteral("Tax"), money.format(bill_.taxAmount), palette.secondary, false,
                                          "historyTax", holder));
  }
  column->addWidget(historyBillTotalRow(QStringLiteral("Total"), money.format(bill_.totalAmount, true), palette.text,
                                        true, "historyTotal", holder));
  // The lines scroll; the column stays at most this high.
  const int fixedPart = holder->sizeHint().height() - scroll->sizeHint().height();
  // A scroll area's own size hint is bounded and need not fit its content, so it was taken out
  // above and the lines' full height is put in instead. With a fixed part of 150, lines of 100
  // give 150 + 100 + 4 = 254; lines of 400 would give 554, are cut to 420 and scroll.
  const int linesHeight = lines->sizeHint().height();
  holder->setFixedHeight(std::min(kHistoryItemsMostHeight, fixedPart + linesHeight + 4));
  content_->setCurrentIndex(content_->addWidget(holder));
}

// Bill and callback are held by value, because the void can finish after the dialog and its
// members are gone.
Task<void> BillHistoryItemsDialog::voidSteps(QPointer<BillHistoryItemsDialog> dialog, ProviderContainer* container,
                                             Bill bill, std::function<void()> voided) {
  // Read at the click, not when the dialog is built, and before the reason is asked for, so nobody
  // types one in vain.
  if (!container->read(canManageProvider)) {
    showAppSnackBar(QStringLiteral("Only an Owner or Admin can void bills"), QColor(), kHistoryVoidMessageTime);
    co_return;
  }
  const QString label = formatBillLabel(bill);
  const std::optional<QString> reason = co_await showVoidReasonDialog(dialog, label);
  // Stops when no reason came back or this dialog went meanwhile. From here on the void is carried
  // through even if the dialog closes.
  if (!reason || !dialog) co_return;
  bool ok = false;
  std::optional<QString> refusal;
  try {
    ok = co_await container->read(billRepositoryProvider)
             ->voidBill(bill.id, container->read(customerRepositoryProvider), *reason, currentStaffName(*container));
  } catch (const BillVoidRefused& refused) {
    // Copied, since the text goes with the exception. When voidBill returns false without
    // throwing, refusal stays empty and the general wording at the end is used.
    refusal = QString::fromUtf8(refused.what());
  }
  if (ok) {
    showAppSnackBar(label + QStringLiteral(" voided \u2014 stock restored"), ReportPalette::bad, kHistoryVoidMessageTime);
    // Runs whether or not the dialog is still there, since the bill has changed either way.
    // Closing comes after it and needs the check, as the dialog may have gone during the await.
    if (voided) voided();
    if (dialog) dialog->accept();
    co_return;
  }
  showAppSnackBar(refusal.value_or(QStringLiteral("Could not void this bill (it may be archived or already void)")),
                  QColor(), kHistoryVoidMessageTime);
}

// open() returns at once, so the dialog lives on the heap and frees itself on closing. It copies
// the bill but keeps a reference to the container, which has to outlive it.
void showBillHistoryItems(QWidget* host, ProviderContainer& container, const Bill& bill, bool dark,
                          std::function<void()> voided) {
  auto* dialog = new BillHistoryItemsDialog(container, bill, dark, std::move(voided), host);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->open();
}

}  // namespace morvado

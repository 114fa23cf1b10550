/*
 * Shows a saved bill in a dialog that starts with a spinner and fills in once the lines have been
 * read. The constructor spawns load(), which reads through liveBillLines() and passes the result
 * to showLines(); that adds a page to the stack and makes it current. exactPrint() reads the lines
 * afresh and opens the receipt preview. Both coroutines are static and hold the dialog in a
 * QPointer, because it can be destroyed while a read is under way.
 */
#include "features/billing/presentation/bill_preview_dialog.h"

#include "core/database/app_database.h"
#include "core/l10n/currency_notifier.h"
#include "core/logging/app_log.h"
#include "core/utils/double_text.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/card.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/dialog_button_row.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "domain/bill_label.h"
#include "features/hardware/presentation/receipt_pdf_preview_dialog.h"
#include "core/widgets/modal_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr int kPreviewDialogWidth = 400;
constexpr int kQtyWidth = 36;
constexpr int kTotalWidth = 70;
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm");

// A width above 0 gives a fixed, right-aligned column; 0 leaves the label free to stretch. The
// headings and the bill lines pass the same widths, so that Qty and Total line up.
QLabel* cell(const QString& text, QWidget* parent, int width = 0) {
  auto* label = new QLabel(text, parent);
  if (width > 0) {
    label->setFixedWidth(width);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  return label;
}

// The labels belong to `parent` at once, but the returned row has no owner until the caller adds
// it to a layout.
QHBoxLayout* amountRow(const QString& name, const QString& value, QWidget* parent, bool bold = false) {
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(name, parent);
  auto* amount = new QLabel(value, parent);
  // Named after the row, so the amount beside "Tax" can be found as "amount_Tax".
  amount->setObjectName(QStringLiteral("amount_") + name);
  if (bold) {
    label->setStyleSheet(QStringLiteral("font-weight: 700;"));
    amount->setStyleSheet(QStringLiteral("font-weight: 700;"));
  }
  row->addWidget(label);
  row->addStretch();
  row->addWidget(amount);
  return row;
}

}  // namespace

// `database` is taken by value, so the coroutine's own shared pointer keeps it alive while the
// read is suspended.
Task<std::vector<BillItem>> liveBillLines(std::shared_ptr<AppDatabase> database, std::int64_t billId) {
  const BillItemsTable& items = database->billItems();
  try {
    Task<std::vector<BillItem>> reading =
        database->select(items).where(items.billId.equals(billId)).orderBy({items.id.asc()}).get();
    // Awaited inside the try, so that a read that fails after suspending also reaches the catch.
    // The dialog then shows "No items found", just as for a bill without lines.
    co_return co_await std::move(reading);
  } catch (...) {
    co_return std::vector<BillItem>{};
  }
}

BillPreviewDialog::BillPreviewDialog(ProviderContainer& container, Bill bill, QWidget* parent)
    : QDialog(parent), container_(container), bill_(std::move(bill)) {
  setObjectName(QStringLiteral("billPreviewDialog"));
  setWindowTitle(formatBillLabel(bill_));
  setFixedWidth(kPreviewDialogWidth);
  auto* column = new QVBoxLayout(this);
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(new MaterialIcon(QStringLiteral("receipt"), 22, IconStyle::outlined, this));
  auto* title = new QLabel(formatBillLabel(bill_), this);
  title->setObjectName(QStringLiteral("previewTitle"));
  setTextStyle(title, TextStyle::titleLarge);
  titleRow->addWidget(title, 1);
  column->addLayout(titleRow);

  content_ = new QStackedWidget(this);
  // The content is at most as high as the dialog is wide, 400; the lines of a longer bill scroll
  // inside their page.
  content_->setMaximumHeight(kPreviewDialogWidth);
  auto* waiting = new QWidget(content_);
  auto* waitingLayout = new QVBoxLayout(waiting);
  waitingLayout->addWidget(new CircularProgressIndicator(32, 3, waiting), 0, Qt::AlignCenter);
  // The first page added becomes the current one, so the spinner shows at index 0. loaded() relies
  // on this: an index above 0 means that a result page has replaced it.
  content_->addWidget(waiting);
  column->addWidget(content_, 1);

  auto* exact = new QPushButton(QStringLiteral("Exact print"), this);
  exact->setObjectName(QStringLiteral("exactPrint"));
  exact->setIcon(materialIcon(QStringLiteral("receipt"), 18, IconStyle::outlined, AppTheme::primaryOf(this)));
  addDialogButtonRow(this, column, {exact});
  connect(exact, &QPushButton::clicked, this, &BillPreviewDialog::exactPrint);
  // Comes last because showLines() needs content_, and must find it even if the read finishes at
  // once.
  spawn(load(this, &container_, bill_.id));
}

bool BillPreviewDialog::loaded() const { return content_->currentIndex() > 0; }

// The container comes as a parameter and not through container_, so the coroutine depends on the
// dialog only where it checks `self`.
Task<void> BillPreviewDialog::load(QPointer<BillPreviewDialog> self, ProviderContainer* container,
                                   std::int64_t billId) {
  Task<std::vector<BillItem>> reading = liveBillLines(container->read(appDatabaseProvider), billId);
  const std::vector<BillItem> lines = co_await std::move(reading);
  // If the dialog was destroyed during the read, the lines are dropped.
  if (self) self->showLines(lines);
}

void BillPreviewDialog::showLines(const std::vector<BillItem>& lines) {
  if (lines.empty()) {
    auto* empty = new QLabel(QStringLiteral("No items found"), content_);
    empty->setObjectName(QStringLiteral("noItems"));
    empty->setAlignment(Qt::AlignCenter);
    // addWidget() returns the index of the new page: 1 after the spinner at 0, which makes
    // loaded() true.
    content_->setCurrentIndex(content_->addWidget(empty));
    return;
  }
  const CurrencyFormatter money = container_.read(currencyFormatterProvider);
  auto* page = new QWidget(content_);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  auto* head = new QHBoxLayout;
  // The bill's time is converted to the computer's local time for display.
  head->addWidget(new QLabel(bill_.billDateTime.toLocalTime().toString(kTimeFormat), page));
  head->addStretch();
  auto* mode = new QLabel(bill_.paymentMode, page);
  mode->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(AppTheme::primaryOf(this).name()));
  head->addWidget(mode);
  column->addLayout(head);
  column->addWidget(new Divider(page));
  auto* headings = new QHBoxLayout;
  headings->addWidget(cell(QStringLiteral("Item"), page), 1);
  headings->addWidget(cell(QStringLiteral("Qty"), page, kQtyWidth));
  headings->addWidget(cell(QStringLiteral("Total"), page, kTotalWidth));
  column->addLayout(headings);
  column->addWidget(new Divider(page));

  auto* scroll = new QScrollArea(page);
  // The list follows the width of the scroll area, so the name column gets what the two fixed
  // columns leave over.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* list = new QWidget(scroll);
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  for (const BillItem& line : lines) {
    auto* row = new QHBoxLayout;
    auto* name = new ElidedLabel(line.itemName, list);
    row->addWidget(name, 1);
    row->addWidget(cell(doubleToText(line.quantity), list, kQtyWidth));
    row->addWidget(cell(money.format(line.total), list, kTotalWidth));
    rows->addLayout(row);
  }
  // The stretch takes up spare height, so that a few lines stay together at the top instead of
  // spreading over the area.
  rows->addStretch();
  scroll->setWidget(list);
  column->addWidget(scroll, 1);

  column->addWidget(new Divider(page));
  // Discount and tax get a row only when above 0, while the total is shown for every bill with
  // lines. The discount is held as a positive amount, so its minus sign is put in front here.
  if (bill_.discountAmount > 0) {
    column->addLayout(amountRow(QStringLiteral("Discount"), QStringLiteral("-") + money.format(bill_.discountAmount), page));
  }
  if (bill_.taxAmount > 0) column->addLayout(amountRow(QStringLiteral("Tax"), money.format(bill_.taxAmount), page));
  column->addLayout(amountRow(QStringLiteral("Total"), money.format(bill_.totalAmount, true), page, true));
  content_->setCurrentIndex(content_->addWidget(page));
}

// The coroutine gets its own copy of the bill, so it never reads bill_ from a dialog that may be
// gone.
void BillPreviewDialog::exactPrint() { spawn(openExactPrint(this, &container_, bill_)); }

Task<void> BillPreviewDialog::openExactPrint(QPointer<BillPreviewDialog> self, ProviderContainer* container,
                                             Bill bill) {
  Task<std::vector<BillItem>> reading = liveBillLines(container->read(appDatabaseProvider), bill.id);
  std::vector<BillItem> lines = co_await std::move(reading);
  // Without the dialog there is nothing to open the preview over, so the lines just read are
  // discarded.
  if (!self) co_return;
  // Made in a statement of its own, because the call below moves `bill` away and C++ does not fix
  // the order in which arguments are evaluated.
  const QString title = formatBillLabel(bill);
  co_await showReceiptPdfPreview(self, *container, std::move(bill), std::move(lines), title);
}

Task<void> showBillPreview(QWidget* host, ProviderContainer& container, Bill bill) {
  // The host may destroy the dialog, its child, during the wait, hence the QPointer. If it is
  // still there afterwards, it is deleted here, so closed previews do not pile up under the host.
  QPointer<QDialog> dialog = new BillPreviewDialog(container, std::move(bill), host);
  co_await awaitDialog(dialog);
  if (dialog) dialog->deleteLater();
}

}  // namespace morvado

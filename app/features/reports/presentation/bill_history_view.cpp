/*
 * Pages through the saved bills, reading one page at a time. Each reload puts up a spinner and
 * starts a coroutine, which then builds either an error text or a new header, table and page
 * buttons. Content is replaced whole, not updated in place, so content_ and table_ refer to what
 * is shown now. generation_ rises with each reload, and a read that returns under an older number
 * is dropped. The page buttons lead back through showPage, and a click on a row opens that bill's
 * dialog with the voided callback given to the constructor.
 */
#include "features/reports/presentation/bill_history_view.h"

#include "core/l10n/currency_notifier.h"
#include "core/logging/error_text.h"
#include "core/utils/currency.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/responsive_layout.h"
#include "core/widgets/theme_mode_notifier.h"
#include "features/billing/data/bill_repository.h"
#include "features/reports/presentation/bill_history_items_dialog.h"
#include "features/reports/presentation/compact_outlined_button.h"
#include "features/reports/presentation/report_widgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace morvado {

namespace {

const QString kHistoryTimeFormat = QStringLiteral("MMM d, yyyy \u00b7 h:mm AP");

// Order of the table's columns; the header labels in tableOf follow it and have to change with it.
// kHistoryColumns stands last and so is the count, 7.
enum HistoryColumn { kHistoryDate, kHistoryBill, kHistoryCustomer, kHistoryPayment, kHistoryTotal, kHistoryStatus,
                     kHistoryItems, kHistoryColumns };

bool historyBillVoided(const Bill& bill) { return bill.status == QString::fromLatin1(kVoidedBillStatus); }

// Voided wins over modified: a voided bill is no sale, whatever was edited on it.
std::pair<QString, QColor> historyStatusOf(const Bill& bill) {
  if (historyBillVoided(bill)) return {QStringLiteral("Voided"), ReportPalette::bad};
  if (bill.isModified) return {QStringLiteral("Modified"), ReportPalette::warning};
  return {QStringLiteral("Completed"), ReportPalette::good};
}

// Shared by paint and sizeHint, so that the column is measured in the font the chip is drawn with.
QFont historyChipFont(QFont font) {
  font.setPixelSize(12);
  font.setBold(true);
  return font;
}

// The status as a chip, its colour's text on a tint of it, drawn in the cell: no widget per row.
class HistoryStatusDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The cell as the others are drawn (background, selection, the line under it), without its text.
    QStyleOptionViewItem cell = option;
    // Fills the copy from the index, text included, so the text can be cleared only after this
    // call.
    initStyleOption(&cell, index);
    cell.text.clear();
    const QWidget* view = option.widget;
    // An option may come without a widget; the application's style then draws the cell.
    QStyle* style = view ? view->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
    const QString text = index.data(Qt::DisplayRole).toString();
    // The colour chosen by historyStatusOf arrives as the item's foreground, set in historyCell.
    // Text and tint both derive from it, so a new status needs no change here.
    const QColor colour = index.data(Qt::ForegroundRole).value<QBrush>().color();
    const QFont font = historyChipFont(option.font);
    // The 12 on the left matches the cell padding in the table's style sheet. A text 60 wide gives
    // a chip of 76 by 22, starting 11 above the cell's centre.
    const QRect chip(option.rect.left() + 12, option.rect.center().y() - 11,
                     QFontMetrics(font).horizontalAdvance(text) + 16, 22);
    QColor tint = colour;
    tint.setAlphaF(0.12f);
    // The view goes on to draw other cells with this painter, so pen, brush, font and antialiasing
    // have to be put back.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tint);
    painter->drawRoundedRect(chip, 6, 6);
    painter->setPen(colour);
    painter->setFont(font);
    painter->drawText(chip, Qt::AlignCenter, text);
    painter->restore();
  }

  // resizeColumnsToContents asks for this. The 16 is the padding inside the chip, as in paint, and
  // the 24 leaves 12 on either side of it: a text 60 wide asks for 100.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QFont font = historyChipFont(option.font);
    return {QFontMetrics(font).horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 16 + 24, 30};
  }
};

// The flags leave out editing. The item comes back without an owner and belongs to the table once
// setItem has taken it.
QTableWidgetItem* historyCell(const QString& text, const QColor& colour, bool bold = false) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  item->setForeground(colour);
  if (bold) {
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
  }
  return item;
}

}  // namespace

// Sets up an empty column and nothing more; no bill is read until reload or showPage is called.
BillHistoryView::BillHistoryView(ProviderContainer& container, std::function<void()> voided, QWidget* parent)
    : QWidget(parent), container_(container), voided_(std::move(voided)) {
  setObjectName(QStringLiteral("billHistoryView"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
}

// Chooses the page without reading it; a negative one becomes 0. A page past the end is not caught
// here, since the count comes with the read: load then keeps the page it was given back.
void BillHistoryView::setPage(int page) { page_ = std::max(page, 0); }

void BillHistoryView::showPage(int page) {
  setPage(page);
  reload();
}

void BillHistoryView::reload() {
  loaded_ = false;
  // Cleared before the old content is replaced, so that table_ does not point to a table about to
  // be deleted.
  table_ = nullptr;
  auto* waiting = new QWidget;
  auto* centre = new QVBoxLayout(waiting);
  centre->addWidget(new CircularProgressIndicator(32, 3, waiting), 0, Qt::AlignCenter);
  replaceContent(waiting);
  // The new number is stored in the view and handed to this read. If page 1 was asked for under
  // number 5 and page 2 under 6, the answer to 5 is dropped whichever arrives first.
  spawn(load(this, &container_, page_, ++generation_));
}

// Page and number are taken by value, as page_ and generation_ may have moved on by the time the
// read ends.
Task<void> BillHistoryView::load(QPointer<BillHistoryView> view, ProviderContainer* container, int page,
                                 int generation) {
  BillHistoryPage shown;
  std::exception_ptr failure;
  try {
    shown = co_await loadBillHistoryPage(container->read(billRepositoryProvider), page);
  } catch (...) {
    // Kept for later, so that one check for a deleted view or a newer reload covers success and
    // failure alike.
    failure = std::current_exception();
  }
  // A dropped read touches neither page_ nor the content, because the newer reload has its own
  // spinner up and will fill both.
  if (!view || view->generation_ != generation) co_return;
  if (failure) {
    view->showFailure(errorText(failure));
    co_return;
  }
  // Bills went since this page was chosen: the last page is shown, and is the one kept.
  view->page_ = shown.page;
  view->showLoaded(shown);
}

// Takes over content made without a parent. The old content is deleted later, not at once, because
// the call can come from a click on a page button inside it, by way of showPage and reload.
void BillHistoryView::replaceContent(QWidget* content) {
  if (content_) {
    content_->hide();  // at once: it goes only when the event loop comes back to it
    content_->deleteLater();
  }
  content_ = content;
  content_->setParent(this);
  column_->addWidget(content_);
  // Setting a parent leaves a widget hidden, so it has to be shown again.
  content_->show();
}

void BillHistoryView::showFailure(const QString& error) {
  // loaded_ tells that the read has ended, well or not; table_ is still null from reload.
  loaded_ = true;
  auto* holder = new QWidget;
  auto* centre = new QVBoxLayout(holder);
  auto* label = new QLabel(QStringLiteral("Error: ") + error, holder);
  label->setObjectName(QStringLiteral("historyError"));
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("color: #E53E3E;"));
  centre->addWidget(label, 0, Qt::AlignCenter);
  replaceContent(holder);
}

void BillHistoryView::showLoaded(const BillHistoryPage& shown) {
  loaded_ = true;
  // The view is asked, not the new page, which has no parent or size yet.
  const bool compact = ResponsiveLayout::isCompact(this);
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  const int inset = compact ? 12 : 24;
  // The compact layout keeps the bottom bar's height free.
  column->setContentsMargins(inset, inset, inset, compact ? 88 : 20);
  column->setSpacing(16);
  column->addWidget(headerOf(shown, page));
  // The table takes the height that the header and the page buttons leave over.
  column->addWidget(tableOf(shown, page), 1);
  // A total of exactly one page size still fits on one page, so the buttons begin with one bill
  // more.
  if (shown.total > kBillHistoryPageSize) column->addWidget(paginationOf(shown, page));
  replaceContent(page);
}

QWidget* BillHistoryView::headerOf(const BillHistoryPage& shown, QWidget* parent) {
  const ReportPalette palette = ReportPalette::of(container_.read(themeModeProvider));
  auto* header = new QWidget(parent);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(reportLabel(QStringLiteral("Bill history"), 18, 700, palette.text, header));
  QString summary = QStringLiteral("No bills recorded yet");
  if (shown.total > 0) {
    // Pages count from 0 and bills from 1. Were the page size 50, page 2 with 20 bills of 120
    // would give 2 * 50 + 1 = 101 and 101 + 20 - 1 = 120. The cast comes before the product so
    // that it is worked out in 64 bits, and the clamp keeps the end within the total.
    const std::int64_t first = static_cast<std::int64_t>(shown.page) * kBillHistoryPageSize + 1;
    const std::int64_t last =
        std::clamp<std::int64_t>(first + static_cast<std::int64_t>(shown.bills.size()) - 1, 0, shown.total);
    summary = QStringLiteral("All bills \u00b7 %1 total \u00b7 showing %2\u2013%3").arg(shown.total).arg(first).arg(last);
  }
  QLabel* summaryLabel = reportLabel(summary, 13, 400, palette.secondary, header);
  summaryLabel->setObjectName(QStringLiteral("historySummary"));
  summaryLabel->setWordWrap(true);
  titles->addWidget(summaryLabel);
  row->addLayout(titles, 1);
  if (shown.total > 0) {
    QLabel* pageLabel = reportLabel(QStringLiteral("Page %1 of %2").arg(shown.page + 1).arg(shown.pageCount), 13, 600,
                                    palette.secondary, header);
    pageLabel->setObjectName(QStringLiteral("historyPageLabel"));
    row->addWidget(pageLabel, 0, Qt::AlignTop);
  }
  return header;
}

QWidget* BillHistoryView::tableOf(const BillHistoryPage& shown, QWidget* parent) {
  const bool dark = container_.read(themeModeProvider);
  const ReportPalette palette = ReportPalette::of(dark);
  auto* card = new ReportCard(palette, {}, parent);
  // Returns before table_ is set, so an empty page leaves it null.
  if (shown.bills.empty()) {
    QLabel* none = reportLabel(QStringLiteral("No bills found"), 13, 400, palette.secondary, card);
    none->setObjectName(QStringLiteral("historyNoBills"));
    none->setAlignment(Qt::AlignCenter);
    card->body()->addWidget(none, 1);
    return card;
  }
  const QString symbol = container_.read(currencyProvider);
  auto* table = new QTableWidget(static_cast<int>(shown.bills.size()), kHistoryColumns, card);
  table->setObjectName(QStringLiteral("historyTable"));
  table->setHorizontalHeaderLabels({QStringLiteral("Date & Time"), QStringLiteral("Bill #"), QStringLiteral("Customer"),
                                    QStringLiteral("Payment"), QStringLiteral("Total"), QStringLiteral("Status"),
                                    QStringLiteral("Items")});
  table->verticalHeader()->hide();
  table->setShowGrid(false);
  table->setFrameShape(QFrame::NoFrame);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setFocusPolicy(Qt::NoFocus);
  table->verticalHeader()->setDefaultSectionSize(44);
  table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  table->horizontalHeader()->setHighlightSections(false);
  // One call fills the four places. %1 is used twice, so a selected row keeps its text colour, and
  // HexArgb keeps the border's alpha, which plain name() would drop.
  table->setStyleSheet(QStringLiteral("QTableWidget { background: transparent; color: %1; font-size: 13px; } "
                                      "QTableWidget::item { padding: 0 12px; border-bottom: 1px solid %2; } "
                                      "QTableWidget::item:selected { background: %3; color: %1; } "
                                      "QHeaderView::section { background: transparent; color: %4; border: none; "
                                      "font-size: 12px; font-weight: 700; padding: 6px 12px; }")
                           .arg(palette.text.name(), palette.border.name(QColor::HexArgb),
                                reportRgba(palette.accent, 0.10), palette.secondary.name()));
  const QColor muted = palette.secondary;
  // Drawn once for the page, not once per row.
  const QIcon cashIcon = materialIcon(QStringLiteral("payments"), 16, IconStyle::outlined, muted);
  const QIcon cardIcon = materialIcon(QStringLiteral("credit_card"), 16, IconStyle::outlined, muted);
  const QIcon receiptIcon = materialIcon(QStringLiteral("receipt_long"), 16, IconStyle::outlined, palette.accent);
  for (int row = 0; row < static_cast<int>(shown.bills.size()); ++row) {
    // Row n holds bills[n], and the click handler below relies on it: sorting the rows in the
    // table would open the wrong bill.
    const Bill& bill = shown.bills[static_cast<std::size_t>(row)];
    table->setItem(row, kHistoryDate, historyCell(bill.billDateTime.toString(kHistoryTimeFormat), palette.text));
    table->setItem(row, kHistoryBill, historyCell(QStringLiteral("#%1").arg(bill.id), palette.text, true));
    // A bill without a customer shows "Walk-in" in the muted colour, which sets it apart from a
    // real name.
    table->setItem(row, kHistoryCustomer,
                   historyCell(bill.customerName.value_or(QStringLiteral("Walk-in")), bill.customerName ? palette.text : muted));
    QTableWidgetItem* payment = historyCell(bill.paymentMode, palette.text);
    // Case does not matter, so "Cash" and "CASH" get the same icon. Every mode other than cash
    // gets the card icon.
    payment->setIcon(bill.paymentMode.toLower() == QStringLiteral("cash") ? cashIcon : cardIcon);
    table->setItem(row, kHistoryPayment, payment);
    table->setItem(row, kHistoryTotal, historyCell(formatCurrencyAmount(symbol, bill.totalAmount), palette.text, true));
    const auto [status, colour] = historyStatusOf(bill);
    table->setItem(row, kHistoryStatus, historyCell(status, colour, true));
    // Any cell of the row opens the bill; this one says so.
    QTableWidgetItem* view = historyCell(QStringLiteral("View"), palette.accent, true);
    view->setIcon(receiptIcon);
    table->setItem(row, kHistoryItems, view);
  }
  // The view does not take ownership of a delegate; as the table's child it is deleted with it.
  table->setItemDelegateForColumn(kHistoryStatus, new HistoryStatusDelegate(table));
  table->viewport()->setCursor(Qt::PointingHandCursor);
  // The bills are captured as a copy, because shown belongs to load and is gone by the time of a
  // click. The theme is the one this table was built with.
  connect(table, &QTableWidget::cellClicked, this, [this, bills = shown.bills, dark](int row, int) {
    if (row >= 0 && row < static_cast<int>(bills.size())) {
      // The view is the dialog's parent, not the table, so the dialog survives a reload that
      // replaces the table, such as one started by voided_.
      showBillHistoryItems(this, container_, bills[static_cast<std::size_t>(row)], dark, voided_);
    }
  });
  // Runs after the items and the delegate are in, since the widths come from both. Each column
  // then gets 24 more, so 90 becomes 114, and the last one stretches over what is left.
  table->resizeColumnsToContents();
  for (int column = 0; column < kHistoryColumns; ++column) {
    table->setColumnWidth(column, table->columnWidth(column) + 24);
  }
  table->horizontalHeader()->setStretchLastSection(true);
  table_ = table;
  card->body()->addWidget(table, 1);
  return card;
}

QWidget* BillHistoryView::paginationOf(const BillHistoryPage& shown, QWidget* parent) {
  const bool dark = container_.read(themeModeProvider);
  const ReportPalette palette = ReportPalette::of(dark);
  // Has no parent until the end, where it goes either to the given parent or into a scroll area.
  auto* row = new QWidget;
  auto* buttons = new QHBoxLayout(row);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(8);
  buttons->addStretch();
  const int p = shown.page;
  const int last = shown.pageCount - 1;
  // On page 0 of 3, last is 2: first and previous are disabled, next leads to 1 and last to 2. The
  // previous target is -1 there, which the clamp below turns into 0.
  const struct {
    const char* name;
    const char* icon;
    const char* tip;
    int target;
    bool enabled;
  } steps[] = {{"historyFirst", "first_page", "First page", 0, p >= 1},
               {"historyPrevious", "chevron_left", "Previous page", p - 1, p >= 1},
               {"historyNext", "chevron_right", "Next page", p + 1, p < last},
               {"historyLast", "last_page", "Last page", last, p < last}};
  int index = 0;
  for (const auto& step : steps) {
    // Comes before the third button, which puts the label between previous and next.
    if (index == 2) {
      QLabel* label = reportLabel(QStringLiteral("Page %1 of %2").arg(p + 1).arg(shown.pageCount), 12, 500,
                                  palette.text, row);
      label->setObjectName(QStringLiteral("historyPagination"));
      buttons->addWidget(label);
    }
    // The button has an icon and no text, so its tooltip has to say what it does.
    QPushButton* button = compactOutlinedButton({}, QString::fromLatin1(step.icon), palette, dark, row);
    button->setObjectName(QString::fromLatin1(step.name));
    button->setToolTip(QString::fromLatin1(step.tip));
    button->setEnabled(step.enabled);
    // The target is captured by value, since steps is gone when the click comes. std::clamp needs
    // its upper bound not to be below 0, so pageCount has to be at least 1.
    connect(button, &QPushButton::clicked, this,
            [this, target = std::clamp(step.target, 0, last)] { showPage(target); });
    buttons->addWidget(button);
    ++index;
  }
  // Together with the stretch in front, this keeps the buttons in the middle.
  buttons->addStretch();
  if (!ResponsiveLayout::isCompact(this)) {
    row->setParent(parent);
    return row;
  }
  // Narrow windows scroll the row sideways.
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  scroll->setWidget(row);
  // Measured once the buttons are in, so that the scroll area takes the row's height plus 4 and
  // leaves the rest to the table.
  scroll->setFixedHeight(row->sizeHint().height() + 4);
  return scroll;
}

}  // namespace morvado

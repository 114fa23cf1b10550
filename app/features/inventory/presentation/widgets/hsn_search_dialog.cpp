/*
 * Shows a list of HSN entries that narrows with the search text and hands back the one clicked.
 * Each text change replaces the results and rebuilds the rows in the same order, so a row's number
 * is also its index in the results; the click handler depends on this. The awaiting entry point
 * opens the dialog, reads the pick once it has finished and then schedules its deletion.
 */
#include "features/inventory/presentation/widgets/hsn_search_dialog.h"

#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/modal_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr QSize kDialogSize(500, 600);

// Registered during static initialisation, before main runs. The container goes unused because the
// dialog takes nothing from it.
const ShotRegistration kHsnSearchShot{"hsn-search", [](ProviderContainer&) -> QWidget* { return new HsnSearchDialog; }};

}  // namespace

// One decimal is kept even for whole rates, so 5 gives "5.0%". QString::number ignores the user's
// locale, so the separator is a point.
QString gstSlabText(double rate) {
  return QStringLiteral("GST Slab: ") + QString::number(rate, 'f', 1) + QLatin1Char('%');
}

HsnSearchDialog::HsnSearchDialog(QWidget* parent) : QDialog(parent), results_(hsnCodes()) {
  setObjectName(QStringLiteral("hsnSearchDialog"));
  setWindowTitle(QStringLiteral("Search India HSN Codes"));
  setFixedSize(kDialogSize);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 16, 20, 16);
  auto* header = new QHBoxLayout;
  auto* title = new QLabel(QStringLiteral("Search India HSN Codes"), this);
  title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
  auto* close = new QToolButton(this);
  close->setObjectName(QStringLiteral("close"));
  close->setAutoRaise(true);
  close->setIcon(materialIcon(QStringLiteral("close"), 20, IconStyle::filled, palette().color(QPalette::WindowText)));
  // Rejecting leaves the pick empty, which the caller of the awaiting show() receives as none.
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  header->addWidget(title, 1);
  header->addWidget(close);
  column->addLayout(header);

  search_ = new QLineEdit(this);
  search_->setPlaceholderText(QStringLiteral("Search by HSN code or description..."));
  search_->addAction(
      materialIcon(QStringLiteral("search"), 18, IconStyle::filled, palette().color(QPalette::PlaceholderText)),
      QLineEdit::LeadingPosition);
  search_->setStyleSheet(
      QStringLiteral("QLineEdit { border: 1px solid palette(mid); border-radius: 8px; padding: 8px; "
                     "background: palette(alternate-base); }"));
  column->addWidget(search_);

  // Made without a parent; addLayout below adopts it. The list and the message share one place,
  // and only one is visible at a time.
  stack_ = new QStackedLayout;
  list_ = new QListWidget(this);
  list_->setWordWrap(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setStyleSheet(
      QStringLiteral("QListWidget::item { border-bottom: 1px solid palette(midlight); padding: 6px; }"));
  noMatch_ = new QLabel(QStringLiteral("No matching HSN codes found."), this);
  noMatch_->setAlignment(Qt::AlignCenter);
  stack_->addWidget(list_);
  stack_->addWidget(noMatch_);
  column->addLayout(stack_, 1);

  // textChanged also fires when the text is set by code, so setText on the field filters just as
  // typing does.
  connect(search_, &QLineEdit::textChanged, this, &HsnSearchDialog::showResults);
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* row) {
    // The entry is copied before accept(), so it no longer depends on the results when the dialog
    // closes.
    picked_ = results_.at(static_cast<std::size_t>(list_->row(row)));
    accept();
  });
  // Fills the list for the empty search text; it must come after both pages and the search field
  // exist.
  showResults();
}

bool HsnSearchDialog::showsNoMatch() const { return results_.empty(); }

void HsnSearchDialog::showResults() {
  results_ = searchHsnCodes(search_->text());
  list_->clear();
  const QIcon check =
      materialIcon(QStringLiteral("check"), 18, IconStyle::filled, palette().color(QPalette::WindowText));
  for (const HsnInfo& entry : results_) {
    // Passing the list as parent appends the row and gives the list ownership, so the clear()
    // above deletes it on the next search.
    auto* row = new QListWidgetItem(
        entry.code + QStringLiteral(" - ") + entry.description + QLatin1Char('\n') + gstSlabText(entry.gstRate), list_);
    row->setIcon(check);
  }
  // The cast gives both branches one pointer type, which the conditional expression needs.
  stack_->setCurrentWidget(results_.empty() ? static_cast<QWidget*>(noMatch_) : list_);
}

Task<std::optional<HsnInfo>> HsnSearchDialog::show(QPointer<QWidget> context) {
  // The dialog is a child of the context and dies with it, even while awaited. The QPointer then
  // turns null, and the result is none.
  QPointer<HsnSearchDialog> dialog = new HsnSearchDialog(context);
  const int code = co_await awaitDialog(dialog.data());
  std::optional<HsnInfo> picked = dialog && code == QDialog::Accepted ? dialog->picked() : std::nullopt;
  // Deletion waits for the event loop, since the coroutine may resume while the dialog's own code
  // is still on the call stack.
  if (dialog) dialog->deleteLater();
  co_return picked;
}

}  // namespace morvado

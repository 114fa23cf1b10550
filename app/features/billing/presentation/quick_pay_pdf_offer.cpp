/*
 * Shows why a bill was not printed and, if the cashier asks, opens its PDF preview. The dialog is
 * built and awaited in one coroutine, and its result code decides whether the preview follows.
 */
#include "features/billing/presentation/quick_pay_pdf_offer.h"

#include "core/widgets/theme_roles.h"
#include "features/billing/data/bill_label.h"
#include "features/hardware/presentation/receipt_pdf_preview_dialog.h"
#include "features/inventory/presentation/modal_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

// Differs from QDialog's own codes, Rejected (0) and Accepted (1), so closing the dialog in the
// usual ways is not taken for "View PDF".
constexpr int kViewPdf = 2;

}  // namespace

Task<void> showBillPdfOptions(QWidget* host, ProviderContainer& container, Bill bill, std::vector<BillItem> items,
                              QString reason) {
  QPointer<QWidget> screen = host;
  auto* dialog = new QDialog(host);
  dialog->setObjectName(QStringLiteral("billPdfOptions"));
  // The dialog deletes itself on closing, so after the wait only its result code may be used, not
  // the pointer.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* column = new QVBoxLayout(dialog);
  auto* title = new QLabel(formatBillLabel(bill), dialog);
  setTextStyle(title, TextStyle::titleLarge);
  auto* why = new QLabel(reason, dialog);
  why->setObjectName(QStringLiteral("reason"));
  why->setWordWrap(true);
  column->addWidget(title);
  column->addWidget(why);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* close = new QPushButton(QStringLiteral("Close"), dialog);
  auto* view = new QPushButton(QStringLiteral("View PDF"), dialog);
  view->setObjectName(QStringLiteral("viewPdf"));
  setButtonKind(close, ButtonKind::text);
  setButtonKind(view, ButtonKind::filled);
  // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
  // one of them unasked.
  close->setAutoDefault(false);
  view->setAutoDefault(false);
  buttons->addWidget(close);
  buttons->addWidget(view);
  column->addLayout(buttons);
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(view, &QPushButton::clicked, dialog, [dialog] { dialog->done(kViewPdf); });
  // The host can be destroyed while the options are open, and the preview needs it.
  if (co_await awaitDialog(dialog) != kViewPdf || !screen) co_return;
  // The items are moved as this is their last use. The bill is not: the same call also reads it
  // for the label, and the order in which arguments are evaluated is not fixed.
  co_await showReceiptPdfPreview(screen, container, bill, std::move(items), formatBillLabel(bill));
}

}  // namespace morvado

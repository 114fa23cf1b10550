/*
 * Shows a receipt PDF as page pictures in a dialog with three stacked views: progress, failure
 * text and the scrolled pages. showReceiptPdfPreview() starts loadPreview() and opens the dialog.
 * loadPreview() waits for the PDF, has it turned into images and calls showPages(), or
 * showFailure() when an exception arrives. The loading may outlast the dialog, so it holds it
 * through a QPointer. The task given back to the caller ends when the dialog is closed, not when
 * the pages are ready.
 */
#include "features/hardware/presentation/receipt_pdf_preview_dialog.h"

#include "core/services/platform_messenger.h"
#include "core/providers/core_providers.h"
#include "core/utils/completer.h"
#include "core/widgets/card.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/hardware/data/pdf_raster.h"
#include "features/hardware/data/receipt_preview_pdf.h"
#include "features/hardware/data/receipt_preview_sample.h"
#include "features/settings/data/receipt_output_settings.h"
#include "features/settings/data/shop_profile_notifier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

namespace morvado {

namespace {

constexpr int kBodyHeight = 640;
constexpr int kWideBodyWidth = 440;
constexpr int kNarrowBodyWidth = 360;
constexpr double kScreenDpi = 144;  // two pixels per point: sharp on high-density screens

// Every parameter is taken by value, because the coroutine keeps them across its suspensions and a
// reference could outlive what it refers to.
Task<void> loadPreview(QPointer<ReceiptPdfPreviewDialog> dialog, Task<QByteArray> building,
                       std::shared_ptr<PlatformMessenger> messenger) {
  try {
    QByteArray pdf = co_await std::move(building);
    std::vector<QImage> pages = co_await rasterisePdfPages(std::move(messenger), std::move(pdf), kScreenDpi);
    // The dialog may have been closed and deleted during either wait, so the pointer is tested
    // here, after the last one. The pages are then simply dropped.
    if (dialog) dialog->showPages(pages);
  } catch (const std::exception& error) {
    // Errors from building the PDF and from turning it into images both end up here, so the dialog
    // does not stay on the progress view.
    if (dialog) dialog->showFailure(QString::fromUtf8(error.what()));
  }
}

// The sample bill of the receipt-layout settings, drawn once its PDF is shown or has failed.
const ShotRegistration kReceiptPdfPreviewShot{
    "receipt-pdf-preview", [](ProviderContainer& container, const ShotOptions&) {
      const ReceiptPreviewSample sample =
          sampleReceiptBill(container.read(shopProfileProvider), {.now = container.read(clockProvider)->now()});
      auto* dialog = new ReceiptPdfPreviewDialog(QStringLiteral("Exact print preview"), container.read(paperWidthProvider));
      // The task sits behind a shared pointer, so copies of the lambda below refer to the same
      // one. Running the lambda moves the task out, so it can be run only once.
      auto building = std::make_shared<Task<QByteArray>>(buildReceiptPdf(container, sample.bill, sample.items));
      return ShotSubject{dialog, [dialog = QPointer(dialog), building, messenger = container.read(platformMessengerProvider)] {
                           return loadPreview(dialog, std::move(*building), messenger);
                         }};
    }};

}  // namespace

ReceiptPdfPreviewDialog::ReceiptPdfPreviewDialog(const QString& title, int paperWidthMm, QWidget* parent)
    : QDialog(parent), document_(new QStackedWidget), failure_(new QLabel), pages_(new QVBoxLayout) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  auto* body = new QWidget;
  // The fixed body sets the size of the dialog, so it does not jump when the progress view gives
  // way to the pages.
  body->setFixedSize(paperWidthMm > 58 ? kWideBodyWidth : kNarrowBodyWidth, kBodyHeight);
  layout->addWidget(body);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);

  auto* titleRow = new QHBoxLayout;
  auto* texts = new QVBoxLayout;
  auto* heading = new QLabel(title);
  setTextStyle(heading, TextStyle::titleMedium);
  auto* subtitle = new QLabel(QStringLiteral("%1 mm • exactly as printed in strict mode").arg(paperWidthMm));
  setTextStyle(subtitle, TextStyle::bodySmall);
  texts->addWidget(heading);
  texts->addWidget(subtitle);
  titleRow->addLayout(texts, 1);
  auto* close = new QToolButton;
  close->setIcon(materialIcon(QStringLiteral("close"), 20, IconStyle::outlined, palette().windowText().color()));
  close->setToolTip(QStringLiteral("Close"));
  connect(close, &QToolButton::clicked, this, &QDialog::accept);
  titleRow->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(titleRow);
  column->addWidget(new Divider);

  auto* progress = new QWidget;
  auto* progressLayout = new QVBoxLayout(progress);
  progressLayout->addWidget(new CircularProgressIndicator(32, 3), 0, Qt::AlignCenter);
  failure_->setAlignment(Qt::AlignCenter);
  failure_->setWordWrap(true);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  auto* sheet = new QWidget;
  // Without this the sheet would not paint its own background, and the grey set in its palette
  // would not show behind the pages.
  sheet->setAutoFillBackground(true);
  QPalette grey = sheet->palette();
  grey.setColor(QPalette::Window, QColor(238, 238, 238));
  sheet->setPalette(grey);
  sheet->setLayout(pages_);
  pages_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll->setWidget(sheet);
  // The order of these three calls fixes the page numbers: 0 is progress and shows first, 1 is the
  // failure text, 2 the pages. showPages() and showFailure() switch by these numbers.
  document_->addWidget(progress);
  document_->addWidget(failure_);
  document_->addWidget(scroll);
  column->addWidget(document_, 1);
}

void ReceiptPdfPreviewDialog::showPages(const std::vector<QImage>& pages) {
  // Leaves 32 pixels free at the side. On wide paper, once laid out, that is 440 - 32 = 408
  // pixels.
  const int width = document_->width() - 32;
  for (const QImage& page : pages) {
    auto* picture = new QLabel;
    // Pages are only ever shrunk. A page 80 mm wide has about 454 pixels at 144 dpi and is scaled
    // down to 408, while one that already fits keeps its pixels.
    const QImage fitted = page.width() > width ? page.scaledToWidth(width, Qt::SmoothTransformation) : page;
    picture->setPixmap(QPixmap::fromImage(fitted));
    // Pages are added to those already in the layout, so a second call would show them below the
    // first set.
    pages_->addWidget(picture);
  }
  document_->setCurrentIndex(2);
}

void ReceiptPdfPreviewDialog::showFailure(const QString& error) {
  failure_->setText(QStringLiteral("Preview failed: ") + error);
  document_->setCurrentIndex(1);
}

// An ordinary function, not a coroutine: the dialog is already open when it returns, and only the
// closing is left to wait for.
Task<void> showReceiptPdfPreview(QWidget* parent, ProviderContainer& container, Bill bill,
                                 std::vector<BillItem> items, QString title) {
  auto* dialog = new ReceiptPdfPreviewDialog(title, container.read(paperWidthProvider), parent);
  // The dialog deletes itself when closed, so nobody else may delete it or keep a plain pointer to
  // it.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  spawn(loadPreview(dialog, buildReceiptPdf(container, std::move(bill), std::move(items)),
                    container.read(platformMessengerProvider)));
  Completer<void> closed;
  // The task has to be taken before the completer is moved into the lambda below.
  Task<void> waiting = closed.task();
  // finished comes for accepting and rejecting alike, so the close button and the Escape key both
  // end the caller's wait.
  QObject::connect(dialog, &QDialog::finished, dialog, [closed = std::move(closed)] { closed.complete(); });
  // open() returns at once, unlike exec(), so the event loop goes on and the loading can continue
  // behind the progress view.
  dialog->open();
  return waiting;
}

}  // namespace morvado

/*
 * Lets the user pick barcode type, label size and copies for one item, previews the barcode and
 * sends the job to the printer. The choices live in the dialog's fields; each setter ends in
 * refresh(), which rewrites the dependent widgets from those fields. print() raises printing_ and
 * starts the coroutine runPrint(), which works on copies and a guarded pointer because the dialog
 * may be gone before the job ends. BarcodePreview splits its work: show() checks the data and
 * fixes the size, paintEvent() draws.
 */
#include "features/inventory/presentation/label_print_dialog.h"

#include "core/l10n/currency_notifier.h"
#include "core/logging/error_text.h"
#include "core/services/platform_channel.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/hardware/data/barcode_symbol.h"
#include "features/hardware/data/label_print_service.h"
#include "features/hardware/data/qr_symbol.h"
#include "core/widgets/modal_dialog.h"
#include "core/widgets/stock_colors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace morvado {

namespace {

// Built during static initialization, but the dialog and its sample item are made only when the
// lambda is called. That dialog has no parent, so the caller must see to its lifetime.
const ShotRegistration kLabelShot{"label-print", [](ProviderContainer& container) -> QWidget* {
                                    Item item;
                                    item.id = 1;
                                    item.name = QStringLiteral("Masala Chai 250 g");
                                    item.code = QStringLiteral("CHAI-250");
                                    item.price = 145;
                                    return new LabelPrintDialog(container, item);
                                  }};

// The order is shared with the widgets: entry i belongs to tile i in typeCards_, which has room
// for three. A new type needs a larger array there too.
constexpr LabelBarcodeType kLabelTypes[] = {LabelBarcodeType::code128, LabelBarcodeType::ean13, LabelBarcodeType::qrCode};
// The combo box rows follow this order, and refresh() turns size_ straight into a row number, so
// it must match the numeric order of LabelSize.
constexpr LabelSize kLabelSizes[] = {LabelSize::small, LabelSize::medium, LabelSize::large};

// The area of the symbol alone. show() adds 16 pixels below linear codes for the readable text, so
// Code 128 ends up 180 by 76 while a QR code stays 100 by 100.
QSize previewSize(LabelBarcodeType type) {
  switch (type) {
    case LabelBarcodeType::code128:
      return {180, 60};
    case LabelBarcodeType::ean13:
      return {160, 60};
    case LabelBarcodeType::qrCode:
      return {100, 100};
  }
  return {180, 60};
}

}  // namespace

QString labelTypeName(LabelBarcodeType type) {
  switch (type) {
    case LabelBarcodeType::code128:
      return QStringLiteral("Code 128");
    case LabelBarcodeType::ean13:
      return QStringLiteral("EAN-13");
    case LabelBarcodeType::qrCode:
      return QStringLiteral("QR Code");
  }
  return {};
}

QString printLabelsText(int copies) {
  return QStringLiteral("Print %1 %2").arg(copies).arg(copies == 1 ? QStringLiteral("Label") : QStringLiteral("Labels"));
}

QString labelsSentText(int copies) {
  return QStringLiteral("%1 label%2 sent to printer").arg(copies).arg(copies >= 2 ? QStringLiteral("s") : QString());
}

BarcodePreview::BarcodePreview(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("barcodePreview")); }

// Linear codes are checked here and not while painting, because a problem also changes the
// widget's size. QR data is not tried here, so problem() stays empty for that type.
void BarcodePreview::show(LabelBarcodeType type, const QString& data, QSize size) {
  type_ = type;
  data_ = data;
  // Without this, the message for one type would remain after switching to another that can encode
  // the data.
  problem_.reset();
  if (type == LabelBarcodeType::ean13) {
    // A code that would be padded or cut scans as another item: say so instead.
    if (std::optional<QString> fault = ean13CodeProblem(data)) problem_ = *fault;
  } else if (type == LabelBarcodeType::code128) {
    // The modules are thrown away; the call only shows whether encoding throws. paintEvent() makes
    // the same call outside any try block and relies on this check.
    try {
      linearBarcodeModules(type, data);
    } catch (const std::exception&) {
      problem_ = QStringLiteral("Invalid data for ") + labelTypeName(type);
    }
  }
  // A message gets a fixed 260 by 60 box in place of the symbol's size, giving the wrapped text
  // more width.
  setFixedSize(problem_ ? QSize(260, 60) : size + QSize(0, type == LabelBarcodeType::qrCode ? 0 : 16));
  update();
}

void BarcodePreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (problem_) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xEB, 0xEE));
    painter.drawRoundedRect(rect(), 8, 8);
    painter.setPen(kStockRed);
    painter.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("⚠ ") + *problem_);
    return;
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 222));
  if (type_ == LabelBarcodeType::qrCode) {
    // QR encoding happens on each paint, and its exceptions are caught here because Qt does not
    // support exceptions leaving an event handler.
    try {
      drawQrSymbol(painter, QRectF(rect()), qrCodeSymbol(data_));
    } catch (const std::exception&) {
      painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Invalid data for QR Code"));
    }
    return;
  }
  // Bars and readable text both come from this one string, so they cannot disagree. Code 128 keeps
  // the data exactly as given.
  const QString data = type_ == LabelBarcodeType::ean13 ? LabelPrintService::sanitizeBarcodeData(data_, true) : data_;
  // The lowest 16 pixels are kept for the readable text, matching the height added in show().
  const QRectF bars(0, 0, width(), height() - 16);
  drawBarcodeModules(painter, bars, linearBarcodeModules(type_, data));
  painter.setPen(QColor(0, 0, 0, 222));
  QFont small = painter.font();
  small.setPointSize(8);
  painter.setFont(small);
  // A twelve-digit code is shown with its check digit, as a scanner reports it. For 123456789012
  // the weighted sum is 26 + 3 × 22 = 92, so the digit is 8 and the text reads 1234567890128.
  const QString shown = type_ == LabelBarcodeType::ean13 && data.size() == 12 ? data + ean13CheckDigit(data) : data;
  painter.drawText(QRectF(0, height() - 16, width(), 16), Qt::AlignCenter, shown);
}

// Builds the widgets once, from top to bottom, and leaves whatever depends on a choice to the
// closing refresh(). The item has been moved into item_, so the body must read the member and not
// the parameter. The container is held by reference and has to outlive the dialog.
LabelPrintDialog::LabelPrintDialog(ProviderContainer& container, Item item, QWidget* parent)
    : QDialog(parent), container_(container), item_(std::move(item)) {
  setObjectName(QStringLiteral("labelPrintDialog"));
  setWindowTitle(QStringLiteral("Print Label"));
  setFixedWidth(520);
  const QColor primary = AppTheme::primaryOf(this);
  auto* column = new QVBoxLayout(this);
  auto* band = new QHBoxLayout;
  auto* titles = new QVBoxLayout;
  auto* title = new QLabel(QStringLiteral("Print Label"), this);
  title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
  auto* name = new QLabel(item_.name, this);
  name->setStyleSheet(QStringLiteral("font-size: 13px;"));
  titles->addWidget(title);
  titles->addWidget(name);
  band->addWidget(new QLabel(QStringLiteral("🏷"), this));
  band->addLayout(titles, 1);
  auto* close = new QPushButton(QStringLiteral("✕"), this);
  close->setFlat(true);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  band->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(band);

  auto* card = new QFrame(this);
  card->setObjectName(QStringLiteral("labelCard"));
  // The selector names the card because QLabel is itself a QFrame: a plain QFrame rule would put
  // the border around each text too. Black text is forced since the card stays white in a dark
  // theme.
  card->setStyleSheet(QStringLiteral("#labelCard { background: white; border: 1px solid #DDDDDD; border-radius: 12px; }"
                                     " #labelCard QLabel { color: black; }"));
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->setAlignment(Qt::AlignHCenter);
  auto* cardName = new QLabel(item_.name, card);
  cardName->setAlignment(Qt::AlignCenter);
  cardName->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 700;"));
  // The currency symbol is read once, so a change while the dialog is open does not reach this
  // label. A price of 145 shows as 145.00 after the symbol.
  auto* price = new QLabel(container_.read(currencyProvider) + QString::number(item_.price, 'f', 2), card);
  price->setAlignment(Qt::AlignCenter);
  price->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 900;"));
  preview_ = new BarcodePreview(card);
  cardColumn->addWidget(cardName);
  cardColumn->addWidget(price);
  cardColumn->addWidget(preview_, 0, Qt::AlignHCenter);
  if (item_.code && !item_.code->isEmpty()) {
    auto* code = new QLabel(*item_.code, card);
    code->setAlignment(Qt::AlignCenter);
    code->setStyleSheet(QStringLiteral("font-family: monospace; font-size: 10px; color: grey;"));
    cardColumn->addWidget(code);
  }
  column->addWidget(card);
  printedCodeNote_ = new QLabel(this);
  printedCodeNote_->setObjectName(QStringLiteral("labelPrintedCode"));
  printedCodeNote_->setWordWrap(true);
  printedCodeNote_->setStyleSheet(QStringLiteral("font-size: 12px;"));
  column->addWidget(printedCodeNote_);

  auto* typeHeading = new QLabel(QStringLiteral("BARCODE TYPE"), this);
  typeHeading->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 700;"));
  column->addWidget(typeHeading);
  auto* typeRow = new QHBoxLayout;
  typeRow->setSpacing(8);
  for (std::size_t i = 0; i < typeCards_.size(); ++i) {
    const LabelBarcodeType type = kLabelTypes[i];
    auto* tile = new QPushButton((type == LabelBarcodeType::qrCode ? QStringLiteral("▦\n") : QStringLiteral("║▌║\n")) +
                                     labelTypeName(type),
                                 this);
    tile->setMinimumHeight(64);
    // refresh() replaces the tile's whole style sheet on each change, so the accent colour is kept
    // on the tile for it to read back.
    tile->setProperty("accent", primary.name());
    // The type is captured by value because the loop variable is gone by the time of a click.
    connect(tile, &QPushButton::clicked, this, [this, type] { chooseType(type); });
    typeRow->addWidget(tile, 1);
    typeCards_[i] = tile;
  }
  column->addLayout(typeRow);

  auto* options = new QHBoxLayout;
  auto* sizeColumn = new QVBoxLayout;
  sizeColumn->addWidget(new QLabel(QStringLiteral("LABEL SIZE"), this));
  sizes_ = new QComboBox(this);
  for (LabelSize size : kLabelSizes) sizes_->addItem(labelSizeSpec(size).label);
  sizes_->setCurrentIndex(1);
  // activated fires only for a choice made by the user. refresh() can therefore set the current
  // row without calling chooseSize() and itself again.
  connect(sizes_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) chooseSize(kLabelSizes[index]);
  });
  sizeColumn->addWidget(sizes_);
  options->addLayout(sizeColumn, 1);
  auto* copiesColumn = new QVBoxLayout;
  copiesColumn->addWidget(new QLabel(QStringLiteral("QUANTITY"), this));
  auto* stepper = new QHBoxLayout;
  minus_ = new QPushButton(QStringLiteral("−"), this);
  plus_ = new QPushButton(QStringLiteral("+"), this);
  copiesLabel_ = new QLabel(this);
  copiesLabel_->setAlignment(Qt::AlignCenter);
  copiesLabel_->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
  connect(minus_, &QPushButton::clicked, this, &LabelPrintDialog::removeCopy);
  connect(plus_, &QPushButton::clicked, this, &LabelPrintDialog::addCopy);
  stepper->addWidget(minus_);
  stepper->addWidget(copiesLabel_);
  stepper->addWidget(plus_);
  copiesColumn->addLayout(stepper);
  options->addLayout(copiesColumn);
  column->addLayout(options);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  print_ = new QPushButton(this);
  print_->setObjectName(QStringLiteral("printLabelsButton"));
  print_->setIcon(materialIcon(QStringLiteral("print"), 18, IconStyle::outlined, Qt::white));
  setButtonKind(print_, ButtonKind::filled);
  connect(print_, &QPushButton::clicked, this, &LabelPrintDialog::print);
  actions->addWidget(cancel);
  actions->addWidget(print_);
  column->addLayout(actions);
  // The member widgets must all exist by now; the copies label and the print button get their
  // first text here.
  refresh();
}

void LabelPrintDialog::chooseType(LabelBarcodeType type) {
  type_ = type;
  refresh();
}

void LabelPrintDialog::chooseSize(LabelSize size) {
  size_ = size;
  refresh();
}

// The limit is enforced here as well as by the disabled button, since other code can call this
// directly: at 100, min(101, 100) stays 100.
void LabelPrintDialog::addCopy() {
  copies_ = std::min(copies_ + 1, kMaxLabelCopies);
  refresh();
}

// The lower end works the same way: at 1, max(0, 1) stays 1, so a job has at least one copy.
void LabelPrintDialog::removeCopy() {
  copies_ = std::max(copies_ - 1, 1);
  refresh();
}

// Can be called at any time after construction, since it only derives the widgets' state from the
// fields. A new choice that affects the screen belongs here and not in its setter.
void LabelPrintDialog::refresh() {
  // The preview and the note below use the same string, so the note describes the code that is
  // drawn.
  const QString data = LabelPrintService::barcodeData(item_.code, item_.name);
  preview_->show(type_, data, previewSize(type_));
  // EAN-13 adds the check digit to twelve: the label carries thirteen digits, and a scan of them finds the item.
  const bool checkDigitAdded =
      type_ == LabelBarcodeType::ean13 && data.size() == 12 && !ean13CodeProblem(data).has_value();
  printedCodeNote_->setVisible(checkDigitAdded);
  if (checkDigitAdded) {
    // The three-argument arg() fills the markers in one pass, so text put in for one marker is
    // never searched for the next.
    printedCodeNote_->setText(QStringLiteral("Prints %1: the EAN-13 check digit %2 follows the item's code %3.")
                                  .arg(data + ean13CheckDigit(data), ean13CheckDigit(data), data));
  }
  for (std::size_t i = 0; i < typeCards_.size(); ++i) {
    const bool chosen = kLabelTypes[i] == type_;
    const QString accent = typeCards_[i]->property("accent").toString();
    typeCards_[i]->setStyleSheet(chosen ? QStringLiteral("QPushButton { border: 2px solid %1; border-radius: 10px;"
                                                         " color: %1; font-weight: 700; }")
                                              .arg(accent)
                                        : QStringLiteral("QPushButton { border: 1px solid #CCCCCC; border-radius: 10px; }"));
  }
  sizes_->setCurrentIndex(static_cast<int>(size_));
  copiesLabel_->setText(QString::number(copies_));
  // The buttons stop where addCopy() and removeCopy() clamp: minus works from 2 upwards, plus up
  // to 99.
  minus_->setEnabled(copies_ >= 2);
  plus_->setEnabled(copies_ <= kMaxLabelCopies - 1);
  // Only the print button is blocked during a job. Type, size and copies stay editable, which is
  // why runPrint() gets its own copies of them.
  print_->setEnabled(!printing_);
  print_->setText(printing_ ? QStringLiteral("Printing...") : printLabelsText(copies_));
}

// The flag is raised before the coroutine starts. Raised afterwards, it could overwrite the reset
// made by a job that finishes at once and leave the button disabled. The first test turns away a
// second call while a job runs.
void LabelPrintDialog::print() {
  if (printing_) return;
  printing_ = true;
  refresh();
  spawn(runPrint(this, &container_, item_, type_, size_, copies_));
}

// Static, with parameters by value, so the coroutine frame holds everything it needs and no bare
// this. The container is a plain pointer and must outlive the job.
Task<void> LabelPrintDialog::runPrint(QPointer<LabelPrintDialog> self, ProviderContainer* container, Item item,
                                      LabelBarcodeType type, LabelSize size, int copies) {
  // Read once, so the USB test and the status passed on describe the same moment.
  const PrinterStatus status = container->read(printerStatusProvider);
  std::optional<QString> failure;
  bool printed = false;
  try {
    // The printer service is handed over only when the status reports a USB connection; otherwise
    // the call gets a null pointer.
    printed = co_await LabelPrintService::printLabels(
        *container, type, container->read(currencyProvider), item.code, item.name, size,
        status.connectedOver(PrinterConnectionType::usb) ? container->read(printerServiceProvider) : nullptr,
        item.price, status, copies);
  } catch (...) {
    // The text must be taken inside the handler, where the current exception is still available.
    failure = errorText(std::current_exception());
  }
  // Null once the dialog was destroyed during the wait. The job's outcome is then not reported,
  // and no member may be touched.
  if (!self) co_return;
  self->printing_ = false;
  self->refresh();
  if (failure) {
    showAppSnackBar(QStringLiteral("Print failed: ") + *failure, kStockRed);
    co_return;
  }
  // False without an exception leaves the dialog open, ready for another try, and shows no
  // message.
  if (!printed) co_return;
  // The message after this uses the parameter, which is the number sent, and not copies_, which
  // the user may have changed meanwhile.
  self->accept();
  showAppSnackBar(labelsSentText(copies), kStockGreen);
}

// The parent is a guarded pointer because it may be gone by the time the coroutine runs; then no
// dialog is made. Once shown, the dialog deletes itself on close, so the pointer must not be used
// after the wait.
Task<void> showLabelPrintDialog(QPointer<QWidget> parent, ProviderContainer* container, Item item) {
  if (!parent) co_return;
  auto* dialog = new LabelPrintDialog(*container, std::move(item), parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  co_await awaitDialog(dialog);
}

}  // namespace morvado

#include "features/inventory/presentation/bulk_label_print_dialog.h"

#include "core/database/app_database.h"
#include "core/l10n/currency_notifier.h"
#include "core/logging/error_text.h"
#include "core/widgets/export_file_saver.h"
#include "features/hardware/data/label_print_service.h"
#include "features/inventory/presentation/label_print_dialog.h"
#include "core/widgets/modal_dialog.h"
#include "core/widgets/stock_colors.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>

namespace morvado {

namespace {

constexpr LabelBarcodeType kTypes[] = {LabelBarcodeType::code128, LabelBarcodeType::ean13, LabelBarcodeType::qrCode};
constexpr LabelSize kSizes[] = {LabelSize::small, LabelSize::medium, LabelSize::large};

QLabel* optionsHeading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(QStringLiteral("<b>%1</b>").arg(text), parent);
  label->setTextFormat(Qt::RichText);
  return label;
}

QString typeDescription(LabelBarcodeType type) {
  switch (type) {
    case LabelBarcodeType::code128:
      return QStringLiteral("Best for alphanumeric codes");
    case LabelBarcodeType::ean13:
      return QStringLiteral("Standard retail barcode (13 digits)");
    case LabelBarcodeType::qrCode:
      return QStringLiteral("Scannable 2D code with more data");
  }
  return {};
}

// The line under a choice, beside its text rather than under its circle; it wraps in the narrow column.
QLabel* optionNote(const QString& text, QRadioButton* choice) {
  auto* note = new QLabel(text, choice->parentWidget());
  note->setWordWrap(true);
  const QStyle* style = choice->style();
  note->setContentsMargins(style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, choice) +
                               style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, choice),
                           0, 0, 0);
  return note;
}

}  // namespace

std::vector<Item> BulkLabelSelection::filtered() const {
  std::vector<Item> shown;
  for (const Item& item : items) {
    const bool matches = query.isEmpty() || item.name.toLower().contains(query) ||
                         (item.code && item.code->toLower().contains(query));
    if (matches && (!category || item.categoryId == *category)) shown.push_back(item);
  }
  return shown;
}

bool BulkLabelSelection::allSelected() const {
  const std::vector<Item> shown = filtered();
  return !shown.empty() && std::all_of(shown.begin(), shown.end(), [&](const Item& item) {
    return selected.count(item.id) > 0;
  });
}

void BulkLabelSelection::toggleAll() {
  const bool removing = allSelected();
  for (const Item& item : filtered()) {
    if (removing) {
      selected.erase(item.id);
    } else {
      selected.insert(item.id);
    }
  }
}

int BulkLabelSelection::copiesFor(std::int64_t id) const {
  const auto own = itemCopies.find(id);
  return own != itemCopies.end() ? own->second : defaultCopies;
}

int BulkLabelSelection::totalLabels() const {
  int total = 0;
  for (std::int64_t id : selected) total += copiesFor(id);
  return total;
}

std::vector<Item> BulkLabelSelection::chosen() const {
  std::vector<Item> picked;
  for (const Item& item : items) {
    if (selected.count(item.id) > 0) picked.push_back(item);
  }
  return picked;
}

BulkLabelPrintDialog::BulkLabelPrintDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container) {
  setObjectName(QStringLiteral("bulkLabelPrintDialog"));
  setWindowTitle(QStringLiteral("Bulk Label Print"));
  auto* column = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  close_ = new QPushButton(QStringLiteral("✕"), this);
  close_->setFlat(true);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  auto* title = new QLabel(QStringLiteral("Bulk Label Print"), this);
  title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
  pdf_ = new QPushButton(QStringLiteral("Download PDF Sheet"), this);
  print_ = new QPushButton(this);
  connect(pdf_, &QPushButton::clicked, this, &BulkLabelPrintDialog::startExport);
  connect(print_, &QPushButton::clicked, this, &BulkLabelPrintDialog::startPrint);
  top->addWidget(close_);
  top->addWidget(title, 1);
  top->addWidget(pdf_);
  top->addWidget(print_);
  column->addLayout(top);

  auto* body = new QHBoxLayout;
  auto* picking = new QVBoxLayout;
  auto* filters = new QHBoxLayout;
  all_ = new QCheckBox(this);
  connect(all_, &QCheckBox::clicked, this, &BulkLabelPrintDialog::toggleAll);
  count_ = new QLabel(this);
  search_ = new QLineEdit(this);
  search_->setPlaceholderText(QStringLiteral("Search items…"));
  search_->setClearButtonEnabled(true);
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    state_.query = text.toLower();
    refresh();
  });
  categoryBox_ = new QComboBox(this);
  connect(categoryBox_, &QComboBox::activated, this, [this](int index) {
    const QVariant id = categoryBox_->itemData(index);
    state_.category = id.isValid() ? std::optional<std::int64_t>(id.toLongLong()) : std::nullopt;
    refresh();
  });
  filters->addWidget(all_);
  filters->addWidget(count_);
  filters->addWidget(search_, 1);
  filters->addWidget(categoryBox_);
  picking->addLayout(filters);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  list_ = new QWidget(scroll);
  rows_ = new QVBoxLayout(list_);
  scroll->setWidget(list_);
  picking->addWidget(scroll, 1);
  body->addLayout(picking, 1);

  // The options scroll up and down where the window is short, each line whole in the column's width.
  auto* optionsScroll = new QScrollArea(this);
  optionsScroll->setFixedWidth(280);
  optionsScroll->setWidgetResizable(true);
  optionsScroll->setFrameShape(QFrame::NoFrame);
  optionsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* optionsBox = new QWidget(optionsScroll);
  auto* options = new QVBoxLayout(optionsBox);
  options->addWidget(optionsHeading(QStringLiteral("Barcode Type"), optionsBox));
  auto* types = new QButtonGroup(optionsBox);
  for (LabelBarcodeType type : kTypes) {
    auto* radio = new QRadioButton(labelTypeName(type), optionsBox);
    radio->setChecked(type == type_);
    types->addButton(radio);
    connect(radio, &QRadioButton::toggled, this, [this, type](bool on) {
      if (on) chooseType(type);
    });
    options->addWidget(radio);
    options->addWidget(optionNote(typeDescription(type), radio));
  }
  options->addWidget(optionsHeading(QStringLiteral("Label Size"), optionsBox));
  auto* sizes = new QButtonGroup(optionsBox);
  for (LabelSize size : kSizes) {
    auto* radio = new QRadioButton(labelSizeSpec(size).label, optionsBox);
    radio->setChecked(size == size_);
    sizes->addButton(radio);
    connect(radio, &QRadioButton::toggled, this, [this, size](bool on) {
      if (on) chooseSize(size);
    });
    options->addWidget(radio);
  }
  options->addWidget(optionsHeading(QStringLiteral("Default Qty per Item"), optionsBox));
  auto* stepper = new QHBoxLayout;
  auto* minus = new QPushButton(QStringLiteral("−"), optionsBox);
  auto* plus = new QPushButton(QStringLiteral("+"), optionsBox);
  defaultCopies_ = new QLabel(optionsBox);
  defaultCopies_->setAlignment(Qt::AlignCenter);
  defaultCopies_->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 700;"));
  connect(minus, &QPushButton::clicked, this, [this] { setDefaultCopies(state_.defaultCopies - 1); });
  connect(plus, &QPushButton::clicked, this, [this] { setDefaultCopies(state_.defaultCopies + 1); });
  stepper->addWidget(minus);
  stepper->addWidget(defaultCopies_);
  stepper->addWidget(plus);
  options->addLayout(stepper);
  options->addWidget(new QLabel(QStringLiteral("Override per item using ±"), optionsBox));
  summary_ = new QLabel(optionsBox);
  summary_->setObjectName(QStringLiteral("bulkLabelSummary"));
  summary_->setWordWrap(true);
  options->addWidget(summary_);
  options->addStretch(1);
  optionsScroll->setWidget(optionsBox);
  body->addWidget(optionsScroll);
  column->addLayout(body, 1);

  auto* bottom = new QHBoxLayout;
  progress_ = new QLabel(this);
  error_ = new QLabel(this);
  error_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(kStockRed.name()));
  dismiss_ = new QPushButton(QStringLiteral("Dismiss"), this);
  connect(dismiss_, &QPushButton::clicked, this, [this] {
    errorText_.reset();
    refresh();
  });
  bottom->addWidget(progress_);
  bottom->addWidget(error_, 1);
  bottom->addWidget(dismiss_);
  column->addLayout(bottom);
  resize(1000, 700);
  refresh();
  spawn(load(this, &container_));
}

Task<void> BulkLabelPrintDialog::load(QPointer<BulkLabelPrintDialog> self, ProviderContainer* container) {
  const std::shared_ptr<AppDatabase> db = container->read(appDatabaseProvider);
  std::vector<Item> items = co_await db->select(db->items()).get();
  std::vector<Category> categories = co_await db->select(db->categories()).get();
  if (!self) co_return;
  self->state_.items = std::move(items);
  self->categories_ = std::move(categories);
  self->categoryBox_->addItem(QStringLiteral("All"));
  for (const Category& category : self->categories_) {
    self->categoryBox_->addItem(category.name, QVariant::fromValue<qint64>(category.id));
  }
  self->loading_ = false;
  self->refresh();
}

void BulkLabelPrintDialog::toggle(std::int64_t id) {
  if (!state_.selected.erase(id)) state_.selected.insert(id);
  refresh();
}

void BulkLabelPrintDialog::toggleAll() {
  state_.toggleAll();
  refresh();
}

void BulkLabelPrintDialog::setDefaultCopies(int copies) {
  state_.defaultCopies = std::max(1, copies);
  refresh();
}

void BulkLabelPrintDialog::setItemCopies(std::int64_t id, int copies) {
  state_.itemCopies[id] = std::max(1, copies);
  refresh();
}

void BulkLabelPrintDialog::chooseType(LabelBarcodeType type) {
  type_ = type;
  refresh();
}

void BulkLabelPrintDialog::chooseSize(LabelSize size) {
  size_ = size;
  refresh();
}

void BulkLabelPrintDialog::refresh() {
  const int selected = static_cast<int>(state_.selected.size());
  const bool actions = selected > 0 && !busy_;
  pdf_->setVisible(actions);
  print_->setVisible(actions);
  print_->setText(QStringLiteral("Print %1 %2").arg(selected).arg(selected == 1 ? QStringLiteral("item") : QStringLiteral("items")));
  close_->setEnabled(!busy_);
  all_->setChecked(state_.allSelected());
  count_->setText(QStringLiteral("%1 selected").arg(selected));
  defaultCopies_->setText(QString::number(state_.defaultCopies));
  summary_->setText(QStringLiteral("Items selected: %1\nTotal labels: %2\nLabel size: %3\nBarcode: %4")
                        .arg(selected)
                        .arg(state_.totalLabels())
                        .arg(labelSizeSpec(size_).label, labelTypeName(type_)));
  progress_->setVisible(busy_);
  progress_->setText(QStringLiteral("Printing %1 of %2…").arg(printed_).arg(total_));
  error_->setVisible(!busy_ && errorText_);
  error_->setText(errorText_.value_or(QString()));
  dismiss_->setVisible(!busy_ && errorText_);

  while (QLayoutItem* child = rows_->takeAt(0)) {
    if (QWidget* widget = child->widget()) {
      widget->hide();
      widget->setParent(nullptr);
      widget->deleteLater();
    }
    delete child;
  }
  if (loading_) {
    rows_->addWidget(new QLabel(QStringLiteral("Loading…"), list_));
    return;
  }
  const std::vector<Item> shown = state_.filtered();
  if (shown.empty()) rows_->addWidget(new QLabel(QStringLiteral("No items found"), list_), 0, Qt::AlignCenter);
  const QString symbol = container_.read(currencyProvider);
  for (const Item& item : shown) {
    const bool isSelected = state_.selected.count(item.id) > 0;
    auto* row = new QWidget(list_);
    auto* line = new QHBoxLayout(row);
    auto* check = new QCheckBox(row);
    check->setChecked(isSelected);
    connect(check, &QCheckBox::clicked, this, [this, id = item.id] { toggle(id); });
    QString category = QStringLiteral("—");
    for (const Category& known : categories_) {
      if (known.id == item.categoryId) category = known.name;
    }
    const QString initial = item.name.isEmpty() ? QStringLiteral("?") : item.name.left(1).toUpper();
    const QString code = item.code && !item.code->isEmpty()
                             ? QStringLiteral("<span style='font-family:monospace; font-size:10px'>%1</span> ")
                                   .arg(item.code->toHtmlEscaped())
                             : QString();
    auto* text = new QLabel(QStringLiteral("<b>[%1]</b> %2<br>%3<small>%4</small>")
                                .arg(initial.toHtmlEscaped(), item.name.toHtmlEscaped(), code, category.toHtmlEscaped()),
                            row);
    text->setTextFormat(Qt::RichText);
    auto* price = new QLabel(symbol + QString::number(item.price, 'f', 2), row);
    line->addWidget(check);
    line->addWidget(text, 1);
    line->addWidget(price);
    auto* stepper = new QWidget(row);
    stepper->setFixedWidth(88);
    if (isSelected) {
      auto* steps = new QHBoxLayout(stepper);
      steps->setContentsMargins(0, 0, 0, 0);
      auto* minus = new QPushButton(QStringLiteral("−"), stepper);
      auto* plus = new QPushButton(QStringLiteral("+"), stepper);
      const int copies = state_.copiesFor(item.id);
      minus->setEnabled(copies > 1);
      connect(minus, &QPushButton::clicked, this, [this, id = item.id, copies] { setItemCopies(id, copies - 1); });
      connect(plus, &QPushButton::clicked, this, [this, id = item.id, copies] { setItemCopies(id, copies + 1); });
      steps->addWidget(minus);
      steps->addWidget(new QLabel(QString::number(copies), stepper));
      steps->addWidget(plus);
    }
    line->addWidget(stepper);
    rows_->addWidget(row);
  }
  rows_->addStretch(1);
}

void BulkLabelPrintDialog::startPrint() {
  std::vector<Item> items = state_.chosen();
  if (items.empty() || busy_) return;
  busy_ = true;
  printed_ = 0;
  total_ = static_cast<int>(items.size());
  errorText_.reset();
  refresh();
  spawn(runPrint(this, &container_, std::move(items)));
}

// Each item takes the options as they stand when the run reaches it.
Task<void> BulkLabelPrintDialog::runPrint(QPointer<BulkLabelPrintDialog> self, ProviderContainer* container,
                                          std::vector<Item> items) {
  const QString symbol = container->read(currencyProvider);
  const PrinterStatus status = container->read(printerStatusProvider);
  auto printer = status.connectedOver(PrinterConnectionType::usb) ? container->read(printerServiceProvider) : nullptr;
  for (const Item& item : items) {
    if (!self) co_return;
    const LabelBarcodeType type = self->type_;
    const LabelSize size = self->size_;
    const int copies = self->state_.copiesFor(item.id);
    try {
      co_await LabelPrintService::printLabels(*container, type, symbol, item.code, item.name, size, printer, item.price,
                                              status, copies);
    } catch (...) {
      if (!self) co_return;
      self->errorText_ = item.name + QStringLiteral(": ") + errorText(std::current_exception());
      break;
    }
    if (!self) co_return;
    ++self->printed_;
    self->refresh();
  }
  if (!self) co_return;
  self->busy_ = false;
  if (!self->errorText_) {
    self->accept();
    co_return;
  }
  self->refresh();
}

void BulkLabelPrintDialog::startExport() {
  std::vector<Item> items = state_.chosen();
  if (items.empty() || busy_) return;
  busy_ = true;
  errorText_.reset();
  refresh();
  spawn(runExport(this, &container_, std::move(items)));
}

Task<void> BulkLabelPrintDialog::runExport(QPointer<BulkLabelPrintDialog> self, ProviderContainer* container,
                                           std::vector<Item> items) {
  std::vector<LabelSheetEntry> entries;
  for (const Item& item : items) entries.push_back({.item = item, .count = self->state_.copiesFor(item.id)});
  try {
    const QByteArray pdf = co_await LabelPrintService::generateA4StickerSheet(
        self->type_, container->read(currencyProvider), std::move(entries), self->size_);
    co_await container->read(exportFileSaverProvider)
        ->saveBytes(pdf, self.data(), QStringLiteral("Save labels"), QStringLiteral("Inventory_Labels_A4.pdf"));
  } catch (...) {
    if (self) self->errorText_ = QStringLiteral("PDF Export failed: ") + errorText(std::current_exception());
  }
  if (!self) co_return;
  self->busy_ = false;
  self->refresh();
}

Task<void> showBulkLabelPrintDialog(QPointer<QWidget> parent, ProviderContainer* container) {
  if (!parent) co_return;
  auto* dialog = new BulkLabelPrintDialog(*container, parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowState(Qt::WindowMaximized);
  co_await awaitDialog(dialog);
}

}  // namespace morvado

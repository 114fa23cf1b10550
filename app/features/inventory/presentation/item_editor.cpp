#include "features/inventory/presentation/item_editor.h"

#include "core/database/app_database.h"
#include "core/logging/app_log.h"
#include "core/logging/error_text.h"
#include "core/utils/clock.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_mode_notifier.h"
#include "features/billing/data/item_price_tier_service.h"
#include "features/billing/data/sell_unit.h"
#include "features/inventory/data/item_image_storage.h"
#include "features/inventory/data/item_price_preset_repository.h"
#include "features/inventory/data/stock_screen_queries.h"
#include "features/inventory/presentation/item_modifiers_editor.h"
#include "features/inventory/presentation/item_sell_unit_fields.h"
#include "features/inventory/presentation/modal_dialog.h"
#include "features/inventory/presentation/price_preset_editor.h"
#include "features/inventory/presentation/stock_colors.h"
#include "features/inventory/presentation/widgets/hsn_search_dialog.h"
#include "features/settings/data/shop_profile_notifier.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

const ShotRegistration kItemEditorShot{"item-editor", [](ProviderContainer& container) -> QWidget* {
                                         Item item;
                                         item.id = 1;
                                         item.name = QStringLiteral("Basmati Rice");
                                         item.code = QStringLiteral("8901234567890");
                                         item.price = 120;
                                         item.stockQty = 25;
                                         item.sellUnit = QStringLiteral("KGS");
                                         return new ItemEditor(
                                             container, {.item = item,
                                                         .wholesalePrice = 110,
                                                         .presets = {{.price = 65, .quantity = 0.5},
                                                                     {.price = 120, .quantity = 1}}});
                                       }};

QString numberText(double value) { return itemNumberText(value); }

QWidget* section(const QString& title, QWidget* parent, QVBoxLayout** body) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QStringLiteral("editorSection"));
  frame->setStyleSheet(
      QStringLiteral("#editorSection { border: 1px solid rgba(128, 128, 128, 60); border-radius: 12px; }"));
  *body = new QVBoxLayout(frame);
  auto* heading = new QLabel(title, frame);
  heading->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 700; letter-spacing: 1px;"));
  (*body)->addWidget(heading);
  return frame;
}

// A label over its field.
QWidget* labelled(QLabel* label, QWidget* field, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(label);
  column->addWidget(field);
  return box;
}

QLineEdit* field(QWidget* parent, const QString& text = {}) {
  auto* line = new QLineEdit(text, parent);
  line->setMinimumHeight(36);
  return line;
}

}  // namespace

ItemEditor::ItemEditor(ProviderContainer& container, ItemEditorStart start, QWidget* parent)
    : QDialog(parent),
      container_(container),
      original_(std::move(start.item)),
      draft_(std::make_shared<PricePresetDraft>(std::move(start.presets))) {
  setObjectName(QStringLiteral("itemEditor"));
  const bool isNew = !original_;
  setWindowTitle(isNew ? QStringLiteral("Add Product") : QStringLiteral("Edit Product"));
  setFixedWidth(900);
  resize(900, 760);
  const Item item = original_.value_or(Item{});
  const ShopProfile profile = container_.read(shopProfileProvider);
  const bool dark = container_.read(themeModeProvider);
  picture_ = isNew ? std::nullopt : item.imagePath;

  auto* column = new QVBoxLayout(this);
  auto* header = new QHBoxLayout;
  auto* titles = new QVBoxLayout;
  auto* title = new QLabel(windowTitle(), this);
  title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
  titles->addWidget(title);
  titles->addWidget(new QLabel(QStringLiteral("Manage details, pricing, stock and product image"), this));
  header->addLayout(titles, 1);
  auto* close = new QToolButton(this);
  close->setText(QStringLiteral("✕"));
  close->setAutoRaise(true);
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  header->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(header);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll);
  auto* columns = new QHBoxLayout(body);
  auto* wide = new QVBoxLayout;
  auto* narrow = new QVBoxLayout;
  columns->addLayout(wide, 3);
  columns->addLayout(narrow, 2);
  scroll->setWidget(body);
  column->addWidget(scroll, 1);

  QVBoxLayout* basics = nullptr;
  wide->addWidget(section(QStringLiteral("BASIC DETAILS"), body, &basics));
  name_ = field(body, item.name);
  code_ = field(body, item.code.value_or(QString()));
  category_ = new QComboBox(body);
  category_->setObjectName(QStringLiteral("categoryBox"));
  basics->addWidget(labelled(new QLabel(QStringLiteral("Product Name *"), body), name_, body));
  basics->addWidget(labelled(new QLabel(QStringLiteral("SKU / Barcode"), body), code_, body));
  basics->addWidget(labelled(new QLabel(QStringLiteral("Category *"), body), category_, body));

  QVBoxLayout* pricing = nullptr;
  wide->addWidget(section(QStringLiteral("PRICING & STOCK"), body, &pricing));
  sellUnit_ = new SellUnitField(sellUnitFromStorage(isNew ? QString() : item.sellUnit), dark,
                                [this](SellUnit unit) {
                                  sellUnit_->setUnit(unit);
                                  refreshUnitLabels();
                                },
                                body);
  pricing->addWidget(labelled(new QLabel(QStringLiteral("Sell unit"), body), sellUnit_, body));
  unlimited_ = new QCheckBox(QStringLiteral("Unlimited stock — Stock is not tracked or reduced when sold"), body);
  unlimited_->setChecked(item.unlimitedStock);
  unlimited_->setVisible(profile.isStockEnabled);
  connect(unlimited_, &QCheckBox::toggled, this, [this] { refreshUnitLabels(); });
  pricing->addWidget(unlimited_);
  priceLabel_ = new QLabel(body);
  wholesaleLabel_ = new QLabel(body);
  stockLabel_ = new QLabel(body);
  costLabel_ = new QLabel(body);
  lowStockLabel_ = new QLabel(QStringLiteral("Low-stock alert at (default 10)"), body);
  price_ = field(body, isNew ? QString() : numberText(item.price));
  wholesale_ = field(body, start.wholesalePrice ? numberText(*start.wholesalePrice) : QString());
  stock_ = field(body, isNew || item.unlimitedStock ? QStringLiteral("0") : numberText(item.stockQty));
  cost_ = field(body, item.costPrice ? numberText(*item.costPrice) : QString());
  lowStock_ = field(body, item.lowStockThreshold ? numberText(*item.lowStockThreshold) : QString());
  connect(price_, &QLineEdit::editingFinished, this, [this] { refreshUnitLabels(); });
  auto* prices = new QGridLayout;
  prices->addWidget(labelled(priceLabel_, price_, body), 0, 0);
  prices->addWidget(labelled(wholesaleLabel_, wholesale_, body), 0, 1);
  prices->addWidget(labelled(stockLabel_, stock_, body), 0, 2);
  prices->addWidget(labelled(costLabel_, cost_, body), 1, 0);
  prices->addWidget(labelled(lowStockLabel_, lowStock_, body), 1, 1);
  pricing->addLayout(prices);
  if (isNew) {
    auto* later = new QLabel(QStringLiteral("Save the product first to add paid add-ons (extra cheese, toppings…)."), body);
    later->setWordWrap(true);
    pricing->addWidget(later);
  } else {
    auto* addOns = new QPushButton(QStringLiteral("Add-ons / modifiers"), body);
    addOns->setObjectName(QStringLiteral("addOnsButton"));
    connect(addOns, &QPushButton::clicked, this, [this] { spawn(showItemModifiersEditor(this, &container_, *original_)); });
    pricing->addWidget(addOns, 0, Qt::AlignLeft);
  }
  presetHeading_ = new QLabel(body);
  presetHeading_->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 700; letter-spacing: 1px;"));
  pricing->addWidget(presetHeading_);
  presetEditor_ = new PricePresetEditor(container_, draft_, body);
  pricing->addWidget(presetEditor_);

  tax_ = field(body, isNew ? QStringLiteral("0.0") : numberText(item.taxPercent));
  hsn_ = field(body, item.hsnCode.value_or(QString()));
  includesTax_ = new QCheckBox(QStringLiteral("Price includes GST / Tax — Item price already contains the tax amount"), body);
  includesTax_->setChecked(item.priceIncludesTax);
  QVBoxLayout* taxes = nullptr;
  QWidget* taxSection = section(QStringLiteral("TAX DETAILS"), body, &taxes);
  auto* taxRow = new QHBoxLayout;
  taxRow->addWidget(labelled(new QLabel(QStringLiteral("Tax Percent (%)"), body), tax_, body));
  taxRow->addWidget(labelled(new QLabel(QStringLiteral("HSN Code"), body), hsn_, body));
  if (profile.country == QStringLiteral("India")) {
    auto* lookup = new QToolButton(body);
    lookup->setText(QStringLiteral("🔍"));
    lookup->setToolTip(QStringLiteral("Lookup India HSN"));
    connect(lookup, &QToolButton::clicked, this, [this] { spawn(lookUpHsn(this)); });
    taxRow->addWidget(lookup, 0, Qt::AlignBottom);
  }
  taxes->addLayout(taxRow);
  taxes->addWidget(includesTax_);
  taxSection->setVisible(profile.isTaxEnabled);
  wide->addWidget(taxSection);

  QVBoxLayout* discounts = nullptr;
  wide->addWidget(section(QStringLiteral("DISCOUNT"), body, &discounts));
  discountPercent_ = field(body, isNew ? QStringLiteral("0.0") : numberText(item.discountPercent));
  discountAmount_ = field(body, isNew ? QStringLiteral("0.0") : numberText(item.discountAmount));
  auto* discountRow = new QHBoxLayout;
  discountRow->addWidget(labelled(new QLabel(QStringLiteral("Discount (%)"), body), discountPercent_, body));
  discountRow->addWidget(labelled(new QLabel(QStringLiteral("Discount Amount"), body), discountAmount_, body));
  discounts->addLayout(discountRow);
  wide->addStretch(1);

  QVBoxLayout* image = nullptr;
  narrow->addWidget(section(QStringLiteral("PRODUCT IMAGE"), body, &image));
  pictureBox_ = new QLabel(body);
  pictureBox_->setFixedHeight(230);
  pictureBox_->setAlignment(Qt::AlignCenter);
  pictureBox_->setStyleSheet(QStringLiteral("border: 1px dashed rgba(128, 128, 128, 120); border-radius: 12px;"));
  image->addWidget(pictureBox_);
  image->addWidget(new QLabel(QStringLiteral("Or upload your own — stored locally under 100KB."), body));
  auto* pictureButtons = new QHBoxLayout;
  auto* choose = new QPushButton(QStringLiteral("Choose"), body);
  removePicture_ = new QPushButton(QStringLiteral("Remove"), body);
  connect(choose, &QPushButton::clicked, this, [this] { spawn(choosePicture(this)); });
  connect(removePicture_, &QPushButton::clicked, this, [this] {
    picture_.reset();
    refreshPicture();
  });
  pictureButtons->addWidget(choose);
  pictureButtons->addWidget(removePicture_);
  image->addLayout(pictureButtons);
  narrow->addStretch(1);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  saveButton_ = new QPushButton(isNew ? QStringLiteral("Create Product") : QStringLiteral("Save Changes"), this);
  saveButton_->setObjectName(QStringLiteral("saveItemButton"));
  saveButton_->setDefault(true);
  connect(saveButton_, &QPushButton::clicked, this, &ItemEditor::save);
  actions->addWidget(cancel);
  actions->addWidget(saveButton_);
  column->addLayout(actions);

  refreshUnitLabels();
  refreshPicture();
  categoriesWatch_ = container_.listen(
      allCategoriesProvider,
      [this](const AsyncValue<std::vector<Category>>& value) { chooseCategories(value.valueOr({})); }, true);
}

void ItemEditor::chooseCategories(const std::vector<Category>& categories) {
  const QVariant chosen = category_->currentIndex() >= 0 ? category_->currentData()
                                                         : (original_ ? QVariant::fromValue<qint64>(original_->categoryId)
                                                                      : QVariant());
  const QSignalBlocker quiet(category_);
  category_->clear();
  for (const Category& category : categories) category_->addItem(category.name, QVariant::fromValue<qint64>(category.id));
  category_->setCurrentIndex(chosen.isValid() ? category_->findData(chosen) : -1);
}

void ItemEditor::refreshUnitLabels() {
  const SellUnit unit = sellUnit_->unit();
  const QString shortLabel = QString::fromUtf8(unit.shortLabel.data(), static_cast<qsizetype>(unit.shortLabel.size()));
  priceLabel_->setText(QStringLiteral("Retail price / ") + shortLabel);
  wholesaleLabel_->setText(QStringLiteral("Wholesale / ") + shortLabel);
  stockLabel_->setText(QStringLiteral("Stock (") + shortLabel + QStringLiteral(")"));
  costLabel_->setText(QStringLiteral("Cost price / ") + shortLabel + QStringLiteral(" (for profit)"));
  const bool stockShown = container_.read(shopProfileProvider).isStockEnabled && !unlimited_->isChecked();
  for (QWidget* widget : {static_cast<QWidget*>(stockLabel_), static_cast<QWidget*>(stock_),
                          static_cast<QWidget*>(lowStockLabel_), static_cast<QWidget*>(lowStock_)}) {
    widget->setVisible(stockShown);
  }
  presetHeading_->setText(unit.isDecimal ? QStringLiteral("QUICK WEIGHTS & FIXED PRICES") : QStringLiteral("PACK PRICES"));
  bool ok = false;
  const double base = price_->text().trimmed().toDouble(&ok);
  presetEditor_->setUnit(unit, ok ? base : 0.0);
}

void ItemEditor::refreshPicture() {
  removePicture_->setEnabled(picture_.has_value());
  const QFileInfo file(picture_.value_or(QString()));
  if (picture_ && file.isFile() && file.size() > 0) {
    // Only a path is known here; the box shows the name until the picture is stored.
    pictureBox_->setText(QStringLiteral("🖼\n") + file.fileName());
  } else {
    pictureBox_->setText(QStringLiteral("⬆\nTap to upload image"));
  }
}

Task<void> ItemEditor::choosePicture(QPointer<ItemEditor> self) {
  auto* picker = new QFileDialog(self, QStringLiteral("Choose a picture"));
  picker->setAttribute(Qt::WA_DeleteOnClose);
  picker->setFileMode(QFileDialog::ExistingFile);
  picker->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"));
  QPointer<QFileDialog> watched(picker);
  if (co_await awaitDialog(picker) != QDialog::Accepted || !self || !watched) co_return;
  const QStringList chosen = watched->selectedFiles();
  if (chosen.isEmpty()) co_return;
  self->picture_ = chosen.front();
  self->refreshPicture();
}

Task<void> ItemEditor::lookUpHsn(QPointer<ItemEditor> self) {
  const std::optional<HsnInfo> chosen = co_await HsnSearchDialog::show(self.data());
  if (!chosen || !self) co_return;
  self->hsn_->setText(chosen->code);
  self->tax_->setText(itemNumberText(chosen->gstRate));
}

ItemForm ItemEditor::form() const {
  const QVariant category = category_->currentData();
  // Before the categories arrive the item keeps its own.
  std::optional<std::int64_t> categoryId = original_ && category_->count() == 0
                                               ? std::optional<std::int64_t>(original_->categoryId)
                                               : std::nullopt;
  if (category.isValid()) categoryId = category.toLongLong();
  return {.name = name_->text(),
          .code = code_->text(),
          .categoryId = categoryId,
          .sellUnit = QString::fromUtf8(sellUnit_->unit().code.data(), static_cast<qsizetype>(sellUnit_->unit().code.size())),
          .price = price_->text(),
          .wholesale = wholesale_->text(),
          .stock = stock_->text(),
          .unlimitedStock = unlimited_->isChecked(),
          .costPrice = cost_->text(),
          .lowStockThreshold = lowStock_->text(),
          .taxPercent = tax_->text(),
          .hsnCode = hsn_->text(),
          .priceIncludesTax = includesTax_->isChecked(),
          .discountPercent = discountPercent_->text(),
          .discountAmount = discountAmount_->text(),
          .imagePath = picture_};
}

void ItemEditor::save() {
  if (saving_) return;
  saving_ = true;
  saveButton_->setEnabled(false);
  spawn(runSave(this, &container_, original_, form(), draft_->pairs()));
}

Task<void> ItemEditor::runSave(QPointer<ItemEditor> self, ProviderContainer* container, std::optional<Item> original,
                               ItemForm form, std::vector<PricePresetPair> presets) {
  auto stop = [&self](const QString& message) {
    showAppSnackBar(message, kStockRed, std::chrono::seconds(4));
    if (!self) return;
    self->saving_ = false;
    self->saveButton_->setEnabled(true);
  };
  const ItemFormReading read = readItemForm(form, original, container->read(clockProvider)->now());
  if (read.error) {
    stop(*read.error);
    co_return;
  }
  ItemValues values = *read.values;
  const std::optional<QString> stored = original ? original->imagePath : std::nullopt;
  if (values.imagePath && values.imagePath != stored) {
    // The store names the file from a safe form of the code, inside its own folder.
    values.imagePath = co_await container->read(itemImageStorageProvider)->saveImageFile(*values.imagePath, values.code);
    if (!values.imagePath) {
      stop(QStringLiteral("Unable to process selected image. Please choose another one."));
      co_return;
    }
  }
  std::int64_t id = 0;
  try {
    id = co_await saveCatalogueItem(*container->read(appDatabaseProvider),
                                    {.original = original, .values = values, .presets = presets});
  } catch (const ItemSaveRefused& refused) {
    stop(QString::fromUtf8(refused.what()));
    co_return;
  } catch (...) {
    stop(QStringLiteral("Save failed: ") + errorText(std::current_exception()));
    co_return;
  }
  try {
    co_await container->read(itemPriceTierServiceProvider)->setWholesalePrice(id, values.wholesalePrice);
  } catch (...) {
    AppLog::w(QStringLiteral("Could not store the wholesale price"), std::current_exception());
  }
  if (self) self->accept();
}

Task<void> showItemEditor(QPointer<QWidget> parent, ProviderContainer* container, std::optional<Item> item) {
  ItemEditorStart start{.item = item, .wholesalePrice = std::nullopt, .presets = {}};
  if (item) {
    start.wholesalePrice = co_await container->read(itemPriceTierServiceProvider)->getWholesalePrice(item->id);
    for (const ItemPricePreset& preset : co_await container->read(itemPricePresetRepositoryProvider)->forItem(item->id)) {
      start.presets.push_back({.price = preset.price, .quantity = preset.quantity});
    }
  }
  if (!parent) co_return;
  auto* editor = new ItemEditor(*container, std::move(start), parent);
  editor->setAttribute(Qt::WA_DeleteOnClose);
  co_await awaitDialog(editor);
}

}  // namespace morvado

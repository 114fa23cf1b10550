/*
 * Builds the product add/edit dialog, keeps its live picture and suggestion state, and carries its
 * fields to the database. Signals start coroutines that hold the dialog through a QPointer and
 * test it after waiting, so closing the dialog midway ends or cleans up their work. Four members
 * describe the picture and change together: the path, whether it already lies in the store,
 * whether the user removed it, and which suggestion is selected. Saving takes a snapshot of the
 * fields, validates it, stores the picture if needed, writes the item, and then releases the old
 * picture and writes the wholesale price. Files installed from suggestions are remembered so that
 * the destructor can delete those the saved item did not take.
 */
#include "features/inventory/presentation/item_editor.h"

#include "core/database/app_database.h"
#include "core/logging/app_log.h"
#include "core/logging/error_text.h"
#include "core/utils/clock.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/file_dialog.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_mode_notifier.h"
#include "features/inventory/data/item_price_tier_service.h"
#include "domain/sell_unit.h"
#include "features/inventory/data/item_image_catalog.h"
#include "features/inventory/data/item_image_storage.h"
#include "features/inventory/data/item_image_suggestions.h"
#include "features/inventory/data/item_price_preset_repository.h"
#include "features/inventory/data/stock_screen_queries.h"
#include "features/inventory/presentation/item_image_suggestion_strip.h"
#include "features/inventory/presentation/item_modifiers_editor.h"
#include "features/inventory/presentation/item_picture_cache.h"
#include "features/inventory/presentation/item_sell_unit_fields.h"
#include "features/inventory/presentation/item_thumbnail.h"
#include "core/widgets/modal_dialog.h"
#include "features/inventory/presentation/price_preset_editor.h"
#include "core/widgets/stock_colors.h"
#include "features/inventory/presentation/widgets/hsn_search_dialog.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "features/staff/data/current_staff.h"

#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

// A filled-in item puts the dialog in its edit form, with the add-ons button and "Save Changes".
// The two presets give the pack editor rows to draw: 0.5 for 65 and 1 for 120.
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

// The dialog's size where the window has the room, and what it keeps clear of the window's edges.
constexpr QSize kWidest(900, 760);
constexpr int kWindowMargin = 24;

QString numberText(double value) { return itemNumberText(value); }

// The picture box: a tap anywhere on it chooses a file.
class PictureBox : public QFrame {
 public:
  PictureBox(std::function<void()> onTap, QWidget* parent) : QFrame(parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Acts on the release and not on the press, so dragging off the box before letting go cancels
    // the tap. Other mouse buttons do nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

// Files a dialog stored and no item took: removed off the UI thread.
Task<void> removeStoredFiles(std::shared_ptr<ItemImageStorage> store, std::vector<QString> paths) {
  // The storage pointer is a by-value parameter, so it lives in the coroutine and keeps the store
  // alive after the dialog that started the removal is destroyed. Files go one after another.
  for (QString& path : paths) co_await store->removeFile(std::move(path));
}

// Returns the frame for the caller to place in a column and hands back its layout through `body`,
// where the caller adds rows under the heading.
QWidget* section(const QString& title, QWidget* parent, QVBoxLayout** body) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QStringLiteral("editorSection"));
  // The style selects by object name, so the border is drawn on this frame and is not inherited by
  // the labels and fields inside it.
  frame->setStyleSheet(
      QStringLiteral("#editorSection { border: 1px solid rgba(128, 128, 128, 60); border-radius: 12px; }"));
  *body = new QVBoxLayout(frame);
  auto* heading = new QLabel(title, frame);
  heading->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 700; letter-spacing: 1px;"));
  (*body)->addWidget(heading);
  return frame;
}

// A label over its field; a long one wraps, so the columns fit a small window.
QWidget* labelled(QLabel* label, QWidget* field, QWidget* parent) {
  // The label and field are created on the form body, then become children of the small box when
  // its layout takes them. Hiding one of them later therefore leaves the box itself in the grid.
  label->setWordWrap(true);
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(label);
  column->addWidget(field);
  return box;
}

// A switch with its explanation under its text, wrapping in a narrow column.
QWidget* switchWithNote(QCheckBox* toggle, const QString& note, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  toggle->setParent(box);
  column->addWidget(toggle);
  auto* explanation = new QLabel(note, box);
  explanation->setWordWrap(true);
  const QStyle* style = toggle->style();
  // Indents the note so it starts under the switch's text and not under its indicator. With an
  // indicator 16 wide and a spacing of 6, the left margin is 22; asking the style keeps this right
  // under other themes.
  explanation->setContentsMargins(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, toggle) +
                                      style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, toggle),
                                  0, 0, 0);
  column->addWidget(explanation);
  return box;
}

QLineEdit* field(QWidget* parent, const QString& text = {}) {
  auto* line = new QLineEdit(text, parent);
  line->setMinimumHeight(36);
  return line;
}

// A price, stock or rate: its hint marks it as a number field, where a scanner's burst is refused.
QLineEdit* numberField(QWidget* parent, const QString& text) {
  QLineEdit* line = field(parent, text);
  line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  return line;
}

}  // namespace

// `original_` decides between adding and editing for the dialog's whole life. The item and presets
// are moved out of `start` here, so the body reads `original_` and `draft_` instead;
// `start.wholesalePrice` is left in place and is read further down.
ItemEditor::ItemEditor(ProviderContainer& container, ItemEditorStart start, QWidget* parent)
    : QDialog(parent),
      container_(container),
      original_(std::move(start.item)),
      draft_(std::make_shared<PricePresetDraft>(std::move(start.presets))) {
  setObjectName(QStringLiteral("itemEditor"));
  const bool isNew = !original_;
  setWindowTitle(isNew ? QStringLiteral("Add Product") : QStringLiteral("Edit Product"));
  // 900 wide where the window allows, narrower in a smaller one (fitIntoWindow): the body scrolls up and down.
  setMaximumWidth(kWidest.width());
  setMinimumWidth(0);
  resize(kWidest);
  // A new product works on a default Item, which lets the fields below read their values without
  // testing an optional. Where a default would be misleading as text, `isNew` chooses the starting
  // text, such as an empty price.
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
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
                                  // The unit has to be set before the labels are refreshed,
                                  // because refreshUnitLabels reads it back from this field.
                                  sellUnit_->setUnit(unit);
                                  refreshUnitLabels();
                                },
                                body);
  pricing->addWidget(labelled(new QLabel(QStringLiteral("Sell unit"), body), sellUnit_, body));
  unlimited_ = new QCheckBox(QStringLiteral("Unlimited stock"), body);
  unlimited_->setChecked(item.unlimitedStock);
  // Connected after setChecked on purpose: the labels and number fields do not exist yet, and an
  // early toggled signal would make refreshUnitLabels use them while still unset.
  connect(unlimited_, &QCheckBox::toggled, this, [this] { refreshUnitLabels(); });
  QWidget* unlimitedSwitch = switchWithNote(unlimited_, QStringLiteral("Stock is not tracked or reduced when sold"), body);
  unlimitedSwitch->setVisible(profile.isStockEnabled);
  pricing->addWidget(unlimitedSwitch);
  priceLabel_ = new QLabel(body);
  wholesaleLabel_ = new QLabel(body);
  stockLabel_ = new QLabel(body);
  costLabel_ = new QLabel(body);
  lowStockLabel_ = new QLabel(QStringLiteral("Low-stock alert at (default 10)"), body);
  price_ = numberField(body, isNew ? QString() : numberText(item.price));
  wholesale_ = numberField(body, start.wholesalePrice ? numberText(*start.wholesalePrice) : QString());
  // An unlimited item shows 0 in place of its stored quantity. The field is hidden while the
  // switch is on, so turning the switch off starts the count from 0.
  stock_ = numberField(body, isNew || item.unlimitedStock ? QStringLiteral("0") : numberText(item.stockQty));
  cost_ = numberField(body, item.costPrice ? numberText(*item.costPrice) : QString());
  lowStock_ = numberField(body, item.lowStockThreshold ? numberText(*item.lowStockThreshold) : QString());
  // The price reaches the preset editor when editing ends, not on each keystroke, so half-typed
  // prices are not used as the base for packs.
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
    // The add-ons editor gets the item as it was when the dialog opened; edits not yet saved in
    // this form are not passed on. The button exists in edit mode alone, so `original_` holds a
    // value here.
    connect(addOns, &QPushButton::clicked, this, [this] { spawn(showItemModifiersEditor(this, &container_, *original_)); });
    pricing->addWidget(addOns, 0, Qt::AlignLeft);
  }
  presetHeading_ = new QLabel(body);
  presetHeading_->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 700; letter-spacing: 1px;"));
  pricing->addWidget(presetHeading_);
  // The dialog and the preset editor share one draft object. save() takes the pairs from that
  // object and does not ask the editor widget for them.
  presetEditor_ = new PricePresetEditor(container_, draft_, body);
  pricing->addWidget(presetEditor_);

  tax_ = numberField(body, isNew ? QStringLiteral("0.0") : numberText(item.taxPercent));
  hsn_ = field(body, item.hsnCode.value_or(QString()));
  includesTax_ = new QCheckBox(QStringLiteral("Price includes GST / Tax"), body);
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
  taxes->addWidget(switchWithNote(includesTax_, QStringLiteral("Item price already contains the tax amount"), body));
  // The tax fields are built and filled even when the shop has tax switched off. form() still
  // reads them, so saving from a shop without tax carries the item's existing rate, HSN code and
  // tax flag along unchanged.
  taxSection->setVisible(profile.isTaxEnabled);
  wide->addWidget(taxSection);

  QVBoxLayout* discounts = nullptr;
  wide->addWidget(section(QStringLiteral("DISCOUNT"), body, &discounts));
  discountPercent_ = numberField(body, isNew ? QStringLiteral("0.0") : numberText(item.discountPercent));
  discountAmount_ = numberField(body, isNew ? QStringLiteral("0.0") : numberText(item.discountAmount));
  auto* discountRow = new QHBoxLayout;
  discountRow->addWidget(labelled(new QLabel(QStringLiteral("Discount (%)"), body), discountPercent_, body));
  discountRow->addWidget(labelled(new QLabel(QStringLiteral("Discount Amount"), body), discountAmount_, body));
  discounts->addLayout(discountRow);
  wide->addStretch(1);

  QVBoxLayout* image = nullptr;
  narrow->addWidget(section(QStringLiteral("PRODUCT IMAGE"), body, &image));
  auto* pictureBox = new PictureBox([this] { spawn(choosePicture(this)); }, body);
  pictureBox->setObjectName(QStringLiteral("pictureBox"));
  pictureBox->setFixedHeight(230);
  pictureBox->setStyleSheet(
      QStringLiteral("#pictureBox { border: 1px dashed rgba(128, 128, 128, 120); border-radius: 12px; }"));
  auto* boxLayout = new QVBoxLayout(pictureBox);
  boxLayout->setContentsMargins(4, 4, 4, 4);
  uploadHint_ = new QLabel(QStringLiteral("⬆\nTap to upload image"), pictureBox);
  uploadHint_->setAlignment(Qt::AlignCenter);
  preview_ = new ItemThumbnail({.imagePath = picture_,
                                .size = 220,
                                .cornerRadius = 10,
                                .fill = true,
                                .pictures = container_.read(itemPictureCacheProvider)},
                               pictureBox);
  boxLayout->addWidget(uploadHint_);
  boxLayout->addWidget(preview_);
  image->addWidget(pictureBox);
  bestMatch_ = new QPushButton(QStringLiteral("Use best match"), body);
  bestMatch_->setObjectName(QStringLiteral("bestMatchButton"));
  // Name, category and key are read at the moment of the click and passed by value; typing while
  // the search runs does not change what is being looked for.
  connect(bestMatch_, &QPushButton::clicked, this,
          [this] { spawn(useBestMatch(this, &container_, name_->text().trimmed(), categoryName(), pictureKey())); });
  image->addWidget(bestMatch_, 0, Qt::AlignLeft);
  strip_ = new ItemImageSuggestionStrip(container_, body);
  image->addWidget(strip_);
  auto* ownHint = new QLabel(QStringLiteral("Or upload your own — stored locally under 100KB."), body);
  ownHint->setWordWrap(true);
  image->addWidget(ownHint);
  auto* pictureButtons = new QHBoxLayout;
  auto* choose = new QPushButton(QStringLiteral("Choose"), body);
  removePicture_ = new QPushButton(QStringLiteral("Remove"), body);
  connect(choose, &QPushButton::clicked, this, [this] { spawn(choosePicture(this)); });
  connect(removePicture_, &QPushButton::clicked, this, [this] {
    picture_.reset();
    pictureStored_ = false;
    // Tells an intended empty picture from one that was simply not chosen. Without this flag
    // runSave would see no path and install a best match, bringing a picture back right after the
    // user removed one.
    pictureRemoved_ = true;
    selectedSuggestion_.reset();
    refreshPicture();
    // Hands the same suggestions back to the strip so that it is redrawn without a selected entry.
    showSuggestions(suggestions_);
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
  connect(saveButton_, &QPushButton::clicked, this, &ItemEditor::save);
  actions->addWidget(cancel);
  actions->addWidget(saveButton_);
  column->addLayout(actions);

  // These two need the widgets above to exist, as does the categories' listener that follows,
  // which ends in a refresh of the suggestion strip and the best-match button.
  refreshUnitLabels();
  refreshPicture();
  categoriesWatch_ = container_.listen(
      allCategoriesProvider,
      [this](const AsyncValue<std::vector<Category>>& value) { chooseCategories(value.valueOr({})); }, true);
  // The suggestions follow the name and the category (the categories' listener gave the first ones).
  connect(name_, &QLineEdit::textChanged, this, [this] { refreshSuggestions(); });
  connect(category_, &QComboBox::currentIndexChanged, this, [this] { refreshSuggestions(); });
}

void ItemEditor::showEvent(QShowEvent* event) {
  // Placing the dialog before the base class handles the event marks it as already moved, so
  // QDialog does not apply its own default position.
  fitIntoWindow();
  QDialog::showEvent(event);
}

void ItemEditor::fitIntoWindow() {
  const QWidget* under = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
  if (under == nullptr) return;  // drawn alone, at the size it was given
  // The margin counts on both sides. A window of 1000 by 700 leaves room for 952 by 652, so the
  // dialog becomes 900 by 652: width is held by the widest size and height by the window.
  const QSize room = under->size() - QSize(2 * kWindowMargin, 2 * kWindowMargin);
  resize(kWidest.boundedTo(room));
  // Read after the resize, and with the window frame included, because move() places the frame's
  // corner. Centring the bare contents would leave the dialog off by the title bar.
  QRect frame = frameGeometry();
  frame.moveCenter(under->frameGeometry().center());
  move(frame.topLeft());
}

// After a cancel no saved picture is set, so the files installed by this dialog all go. If three
// suggestions were tried and the third was saved, the first two go. A file the user picked from
// disk is not in `installed_` and is left alone.
ItemEditor::~ItemEditor() {
  std::vector<QString> unused;
  for (const QString& path : installed_) {
    if (path != savedPicture_) unused.push_back(path);
  }
  // The removal outlives this object, so it receives the store and the paths by value and nothing
  // that refers to the dialog.
  if (!unused.empty()) spawn(removeStoredFiles(container_.read(itemImageStorageProvider), std::move(unused)));
}

std::optional<QString> ItemEditor::categoryName() const {
  // An index below zero means no category is selected; the searches then get no category at all,
  // not an empty name.
  if (category_->currentIndex() < 0) return std::nullopt;
  return category_->currentText();
}

// Gives the key under which a picture is stored: the trimmed code, or for a blank code "ITEM-" and
// the current time in milliseconds, such as ITEM-1700000000000. The second form differs from one
// moment to the next, so callers take it once and pass it along.
QString ItemEditor::pictureKey() const {
  const QString code = code_->text().trimmed();
  if (!code.isEmpty()) return code;
  return QStringLiteral("ITEM-") + QString::number(container_.read(clockProvider)->nowMillis());
}

void ItemEditor::refreshSuggestions() {
  // Numbers this request. Typing "Ri" may start lookup 4 and "Ric" lookup 5; if the answer to 4
  // arrives last it no longer matches the counter and is dropped, so it cannot replace newer
  // suggestions.
  const int generation = ++suggestionsGeneration_;
  const QString name = name_->text();
  // The offline catalogue answers at once; the service's answer replaces it when it comes.
  showSuggestions(ItemImageCatalog::suggestionsFor(name, categoryName()));
  spawn(lookUpSuggestions(this, &container_, generation, name, categoryName()));
}

Task<void> ItemEditor::lookUpSuggestions(QPointer<ItemEditor> self, ProviderContainer* container, int generation,
                                         QString name, std::optional<QString> categoryName) {
  std::vector<ItemImageSuggestion> offered;
  try {
    offered = co_await loadItemImageSuggestions(*container, name, categoryName);
  } catch (...) {
    // A failed lookup is logged and not shown to the user; the offline suggestions already on
    // screen stay.
    AppLog::w(QStringLiteral("Picture suggestions failed"), std::current_exception());
    co_return;
  }
  if (!self || self->suggestionsGeneration_ != generation) co_return;
  self->showSuggestions(std::move(offered));
}

// Takes the list by value because several callers pass `suggestions_` itself to redraw the strip
// after the selection changed. The copy makes it possible to move the list back into the same
// member.
void ItemEditor::showSuggestions(std::vector<ItemImageSuggestion> suggestions) {
  suggestions_ = std::move(suggestions);
  bestMatch_->setVisible(!suggestions_.empty());
  strip_->setState({.suggestions = suggestions_,
                    .selectedKey = selectedSuggestion_,
                    .onPick = [this](const ItemImageSuggestion& picked) { pickSuggestion(picked); },
                    .dark = container_.read(themeModeProvider)});
}

// The path points at the user's own file outside the store. Marking it as not stored makes runSave
// copy it in, and leaving it out of `installed_` keeps the destructor from deleting it.
void ItemEditor::usePictureFile(const QString& path) {
  picture_ = path;
  pictureStored_ = false;
  pictureRemoved_ = false;
  selectedSuggestion_.reset();
  refreshPicture();
  showSuggestions(suggestions_);
}

void ItemEditor::pickSuggestion(const ItemImageSuggestion& suggestion) {
  spawn(installSuggestion(this, &container_, suggestion, pictureKey()));
}

// Takes ownership of a file already in the store. It is listed for cleanup before it is shown, and
// the stored flag keeps runSave from copying it a second time.
void ItemEditor::adoptStoredPicture(const QString& path, const QString& selectionKey) {
  installed_.push_back(path);
  picture_ = path;
  pictureStored_ = true;
  pictureRemoved_ = false;
  selectedSuggestion_ = selectionKey;
  refreshPicture();
  showSuggestions(suggestions_);
}

// Tries one source, in this order: a remote address, a bundled asset, then a catalogue id. If none
// applies or the install gives no path, the dialog keeps the picture it had.
Task<void> ItemEditor::installSuggestion(QPointer<ItemEditor> self, ProviderContainer* container,
                                         ItemImageSuggestion suggestion, QString pictureKey) {
  std::shared_ptr<ItemImageStorage> store = container->read(itemImageStorageProvider);
  std::optional<QString> path;
  if (suggestion.isRemote()) {
    path = co_await store->installFromUrl(*suggestion.imageUrl, pictureKey);
  } else if (suggestion.assetPath) {
    path = co_await store->installFromAsset(*suggestion.assetPath, pictureKey);
  } else if (!suggestion.id.isEmpty()) {
    path = co_await installImageForCatalogId(*container, suggestion.id, pictureKey);
  }
  if (!path) co_return;
  if (!self) {
    co_await store->removeFile(*path);  // the dialog is gone: nobody takes the file
    co_return;
  }
  self->adoptStoredPicture(*path, suggestion.selectionKey());
}

Task<void> ItemEditor::useBestMatch(QPointer<ItemEditor> self, ProviderContainer* container, QString name,
                                    std::optional<QString> categoryName, QString pictureKey) {
  const std::optional<QString> id = co_await resolveBestCatalogImageId(*container, name, categoryName);
  // Stops before the install when the dialog has closed, so no file is fetched for nobody. The
  // later check covers a close during the install itself, when the new file has to be removed
  // again.
  if (!self) co_return;
  if (!id) {
    showAppSnackBar(QStringLiteral("No matching image for this name."), kStockRed, std::chrono::seconds(4));
    co_return;
  }
  const std::optional<QString> path = co_await installImageForCatalogId(*container, *id, pictureKey);
  if (!path) co_return;
  if (!self) {
    co_await container->read(itemImageStorageProvider)->removeFile(*path);
    co_return;
  }
  self->adoptStoredPicture(*path, *id);
}

// Runs again whenever the category list changes and keeps the selection by id, not by position or
// name, so a renamed or reordered category stays chosen. Before anything is selected, an edited
// item's own category is used; an id missing from the list leaves the box without a selection.
void ItemEditor::chooseCategories(const std::vector<Category>& categories) {
  const QVariant chosen = category_->currentIndex() >= 0 ? category_->currentData()
                                                         : (original_ ? QVariant::fromValue<qint64>(original_->categoryId)
                                                                      : QVariant());
  // Clearing and refilling the box would otherwise signal index changes and start a lookup for
  // each. With signals blocked, the single refresh at the end does the work once.
  const QSignalBlocker quiet(category_);
  category_->clear();
  for (const Category& category : categories) category_->addItem(category.name, QVariant::fromValue<qint64>(category.id));
  category_->setCurrentIndex(chosen.isValid() ? category_->findData(chosen) : -1);
  refreshSuggestions();
}

void ItemEditor::refreshUnitLabels() {
  const SellUnit unit = sellUnit_->unit();
  // The unit's text is passed with its length, so the conversion does not depend on a closing
  // zero.
  const QString shortLabel = QString::fromUtf8(unit.shortLabel.data(), static_cast<qsizetype>(unit.shortLabel.size()));
  priceLabel_->setText(QStringLiteral("Retail price / ") + shortLabel);
  wholesaleLabel_->setText(QStringLiteral("Wholesale / ") + shortLabel);
  stockLabel_->setText(QStringLiteral("Stock (") + shortLabel + QStringLiteral(")"));
  costLabel_->setText(QStringLiteral("Cost price / ") + shortLabel + QStringLiteral(" (for profit)"));
  const bool stockShown = container_.read(shopProfileProvider).isStockEnabled && !unlimited_->isChecked();
  // The label and field are hidden one by one, and their text is kept. form() goes on reading
  // them, so switching unlimited stock on and off again does not lose what was typed.
  for (QWidget* widget : {static_cast<QWidget*>(stockLabel_), static_cast<QWidget*>(stock_),
                          static_cast<QWidget*>(lowStockLabel_), static_cast<QWidget*>(lowStock_)}) {
    widget->setVisible(stockShown);
  }
  presetHeading_->setText(unit.isDecimal ? QStringLiteral("QUICK WEIGHTS & FIXED PRICES") : QStringLiteral("PACK PRICES"));
  bool ok = false;
  const double base = price_->text().trimmed().toDouble(&ok);
  // A price that is empty or not a number gives a base of 0.0 here and no error; checking the
  // price is left to the save. "120" gives 120.
  presetEditor_->setUnit(unit, ok ? base : 0.0);
}

void ItemEditor::refreshPicture() {
  removePicture_->setEnabled(picture_.has_value());
  const QFileInfo file(picture_.value_or(QString()));
  // A path alone is not enough: a file that is missing or has no bytes shows the upload hint.
  // `picture_` stays set in that case, so Remove remains enabled and form() still reports the
  // path.
  const bool shown = picture_ && file.isFile() && file.size() > 0;
  preview_->setImagePath(shown ? picture_ : std::nullopt);
  preview_->setVisible(shown);
  uploadHint_->setVisible(!shown);
}

Task<void> ItemEditor::choosePicture(QPointer<ItemEditor> self) {
  auto* picker = new FileDialog(self, QStringLiteral("Choose a picture"), QString(),
                                QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"));
  picker->setAttribute(Qt::WA_DeleteOnClose);
  picker->setFileMode(QFileDialog::ExistingFile);
  QPointer<QFileDialog> watched(picker);
  // The picker deletes itself on closing and is also a child of the editor, so both may be gone
  // after the wait. They are tested before the selected files are read.
  if (co_await awaitDialog(picker) != QDialog::Accepted || !self || !watched) co_return;
  const QStringList chosen = watched->selectedFiles();
  if (chosen.isEmpty()) co_return;
  self->usePictureFile(chosen.front());
}

Task<void> ItemEditor::lookUpHsn(QPointer<ItemEditor> self) {
  const std::optional<HsnInfo> chosen = co_await HsnSearchDialog::show(self.data());
  if (!chosen || !self) co_return;
  self->hsn_->setText(chosen->code);
  // The chosen HSN entry overwrites the tax percent along with the code, so the two agree; a rate
  // typed earlier is replaced.
  self->tax_->setText(itemNumberText(chosen->gstRate));
}

void ItemEditor::keyPressEvent(QKeyEvent* event) {
  // In a QDialog, Return normally presses the default button, and push buttons become candidates
  // for that by themselves. Accepting the key here stops a Return typed in a field from saving or
  // closing the form.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Collects the fields as raw text without checking them; runSave hands the result to readItemForm,
// which parses it and reports errors. Only the category is resolved here, from the id stored with
// the selected entry.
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

// A second click is ignored while a save is running. The original, the form and the pairs are
// passed by value, so edits made meanwhile do not reach this save. The guard and the button are
// reset when the save stops with a message; a successful save closes the dialog instead.
void ItemEditor::save() {
  if (saving_) return;
  saving_ = true;
  saveButton_->setEnabled(false);
  spawn(runSave(this, &container_, original_, form(), draft_->pairs(),
                {.alreadyStored = pictureStored_, .removedByUser = pictureRemoved_, .categoryName = categoryName()}));
}

Task<void> ItemEditor::runSave(QPointer<ItemEditor> self, ProviderContainer* container, std::optional<Item> original,
                               ItemForm form, std::vector<PricePresetPair> presets, PictureChoice choice) {
  // Used for each failed ending. The message appears even when the dialog has been closed in the
  // meantime; the button is given back only if the dialog is still there.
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
  std::shared_ptr<ItemImageStorage> store = container->read(itemImageStorageProvider);
  const std::optional<QString> stored = original ? original->imagePath : std::nullopt;
  std::optional<QString> storedNow;  // a file this save put into the store
  // Three cases. With no picture and no removal by the user, the best catalogue match is tried. A
  // new path from disk is copied into the store. Otherwise, for an unchanged, removed or already
  // stored picture, the path is kept as it is.
  if (!values.imagePath && !choice.removedByUser) {
    const std::optional<QString> best =
        co_await resolveBestCatalogImageId(*container, values.name, choice.categoryName);
    if (best) {
      storedNow = co_await installImageForCatalogId(*container, *best, values.code);
      // A failed install leaves this empty, and the item is then saved without a picture; a
      // missing automatic match does not stop the save.
      values.imagePath = storedNow;
    }
  } else if (values.imagePath && values.imagePath != stored && !choice.alreadyStored) {
    // The store names the file from a safe form of the code, inside its own folder.
    storedNow = co_await store->saveImageFile(*values.imagePath, values.code);
    if (!storedNow) {
      stop(QStringLiteral("Unable to process selected image. Please choose another one."));
      co_return;
    }
    values.imagePath = storedNow;
  }
  std::int64_t id = 0;
  // C++ does not allow co_await inside a catch handler, so the handlers only note the message and
  // the file is removed after the try block.
  std::optional<QString> failure;
  try {
    id = co_await saveCatalogueItem(
        *container->read(appDatabaseProvider),
        {.original = original, .values = values, .presets = presets, .staffName = currentStaffName(*container)});
  } catch (const ItemSaveRefused& refused) {
    // A refusal carries a message meant for the user and is shown as it stands; other errors get
    // the "Save failed: " prefix. This handler must come first, or the general one would catch
    // refusals too.
    failure = QString::fromUtf8(refused.what());
  } catch (...) {
    failure = QStringLiteral("Save failed: ") + errorText(std::current_exception());
  }
  if (failure) {
    // Nothing points at the file this save stored; the item keeps its old picture.
    if (storedNow) co_await store->removeFile(*storedNow);
    // The dialog's own picture fields were not touched, so a new attempt starts from the same
    // chosen file and stores it again. A picture installed from a suggestion is not removed here
    // and can be reused.
    stop(*failure);
    co_return;
  }
  // Set as soon as the item is written, before the waits below. If the dialog were destroyed with
  // this still unset, its destructor would count the saved picture as unused and delete it.
  if (self) self->savedPicture_ = values.imagePath;
  // The old picture is released only after the item has been written with its new path, or with
  // none after a removal. Doing it earlier would leave the item pointing at a released file if the
  // write failed.
  if (stored && stored != values.imagePath) {
    co_await releaseItemPicture(*container->read(appDatabaseProvider), store, *stored);
  }
  try {
    // Stored separately from the item and after it, because a new product has no id until then.
    // The item is already saved at this point, so a failure is logged and the dialog still closes
    // as a success.
    co_await container->read(itemPriceTierServiceProvider)->setWholesalePrice(id, values.wholesalePrice);
  } catch (...) {
    AppLog::w(QStringLiteral("Could not store the wholesale price"), std::current_exception());
  }
  if (self) self->accept();
}

// Loads the wholesale price and the presets before the dialog is built, so its fields are filled
// from the start; a new product skips both reads. If the parent closes during the reads, no dialog
// is opened.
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
  // The dialog is deleted on closing, which runs the destructor's file cleanup. `editor` must
  // therefore not be used after the wait below.
  editor->setAttribute(Qt::WA_DeleteOnClose);
  co_await awaitDialog(editor);
}

}  // namespace morvado

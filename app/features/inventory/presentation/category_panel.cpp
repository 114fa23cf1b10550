/*
 * Draws the categories as buttons in two forms and saves new ones. Neither panel keeps the
 * categories, the choice or the query: a tap or a typed search goes out through a callback, and
 * the buttons change when the owner next calls show(). Each show() drops the old buttons and
 * builds new ones, with filterCategories() as the shared filter. The dialog takes its own path:
 * save() starts insert(), a coroutine that writes to the database and accepts the dialog only once
 * the write has succeeded.
 */
#include "features/inventory/presentation/category_panel.h"

#include "core/database/app_database.h"
#include "core/logging/app_log.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/modal_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

namespace morvado {

namespace {

const QString kAllProducts = QStringLiteral("All Products");
const QString kAll = QStringLiteral("All");
const QColor kMuted{0x55, 0x5A, 0x91};

// Empties the layout from the front until takeAt() returns null. takeAt() hands the item over, so
// it must be deleted here; a stretch has no widget and loses only its item.
void clearLayout(QLayout* layout) {
  while (QLayoutItem* child = layout->takeAt(0)) {
    // Out of the tree at once, deleted later: the tapped button may be one of them.
    if (QWidget* widget = child->widget()) {
      widget->hide();
      // Without a parent the old buttons are no longer found by findChildren(), so tiles() and
      // chips() don't count those still waiting to be deleted.
      widget->setParent(nullptr);
      widget->deleteLater();
    }
    delete child;
  }
}

// The style of a tile or chip. A selected one gets the theme's primary colour twice: solid for the
// text and thinned by the alpha for the background. The alphas come in as shares of 1, while
// rgba() is given 0 to 255, so 0.20 is written as 51.
QString selectedStyle(bool selected, bool dark, double lightAlpha, double darkAlpha) {
  if (!selected) return QStringLiteral("QPushButton { text-align: left; background: transparent; border: none; }");
  QColor tint = AppTheme::primaryFor(dark);
  const QColor text = tint;
  tint.setAlphaF(dark ? darkAlpha : lightAlpha);
  return QStringLiteral("QPushButton { text-align: left; border: none; border-radius: 8px; font-weight: 700;"
                        " background: rgba(%1, %2, %3, %4); color: %5; }")
      .arg(tint.red())
      .arg(tint.green())
      .arg(tint.blue())
      .arg(tint.alpha())
      .arg(text.name());
}

QPushButton* addButton(QWidget* parent, const std::function<void()>& onAdd) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QStringLiteral("addCategoryButton"));
  button->setToolTip(QStringLiteral("Add Category"));
  button->setFlat(true);
  button->setIcon(materialIcon(QStringLiteral("add_circle"), 20, IconStyle::outlined, kMuted));
  // The callback is copied into the connection, so the reference passed in need not outlive this
  // call.
  QObject::connect(button, &QPushButton::clicked, parent, [onAdd] { onAdd(); });
  return button;
}

}  // namespace

// Both sides are lower-cased and the query may sit anywhere in the name: " Dri " keeps "Drinks"
// and "Soft drinks". A query of spaces alone counts as none and returns the whole list.
std::vector<Category> filterCategories(const std::vector<Category>& categories, const QString& query) {
  const QString wanted = query.trimmed().toLower();
  if (wanted.isEmpty()) return categories;
  std::vector<Category> kept;
  for (const Category& category : categories) {
    if (category.name.toLower().contains(wanted)) kept.push_back(category);
  }
  return kept;
}

// Builds the fixed frame once; only the contents of list_ change later. onAdd is copied, not
// moved, because both the header's icon button and the "New Category" button need it.
CategorySidebar::CategorySidebar(CategoryChoice onChoose, std::function<void()> onAdd,
                                 std::function<void(QString)> onQuery, QWidget* parent)
    : QWidget(parent), onChoose_(std::move(onChoose)) {
  setObjectName(QStringLiteral("categorySidebar"));
  setFixedWidth(220);
  auto* column = new QVBoxLayout(this);
  // Narrow at the sides, so the search field's hint shows whole beside its glass and clear button.
  column->setContentsMargins(8, 12, 8, 12);
  auto* header = new QHBoxLayout;
  auto* title = new QLabel(QStringLiteral("CATEGORIES"), this);
  title->setStyleSheet(QStringLiteral("font-size: 11pt; font-weight: 700; letter-spacing: 1px;"));
  header->addWidget(title, 1);
  header->addWidget(addButton(this, onAdd));
  column->addLayout(header);
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("categorySearch"));
  search_->setFixedHeight(36);
  search_->setPlaceholderText(QStringLiteral("Search categories…"));
  search_->setClearButtonEnabled(true);
  search_->addAction(materialIcon(QStringLiteral("search"), 18, IconStyle::outlined, kMuted),
                     QLineEdit::LeadingPosition);
  // Reports the raw text and filters nothing here. The list follows when the owner passes the
  // query back through show().
  connect(search_, &QLineEdit::textChanged, this, [onQuery = std::move(onQuery)](const QString& text) { onQuery(text); });
  column->addWidget(search_);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  list_ = new QWidget(scroll);
  listColumn_ = new QVBoxLayout(list_);
  listColumn_->setContentsMargins(0, 0, 0, 0);
  listColumn_->setSpacing(8);
  scroll->setWidget(list_);
  column->addWidget(scroll, 1);
  auto* newCategory = new QPushButton(QStringLiteral("New Category"), this);
  newCategory->setObjectName(QStringLiteral("newCategoryButton"));
  newCategory->setFixedHeight(44);
  newCategory->setIcon(materialIcon(QStringLiteral("add"), 18, IconStyle::outlined, kMuted));
  setButtonKind(newCategory, ButtonKind::outlined);
  // The theme's padding is for dialogs; the sidebar's button keeps its label whole.
  newCategory->setStyleSheet(QStringLiteral("QPushButton { padding: 6px 12px; }"));
  connect(newCategory, &QPushButton::clicked, this, [onAdd] { onAdd(); });
  column->addWidget(newCategory);
}

// Rebuilds the tiles from scratch and leaves the search field alone, so typing is not disturbed by
// the refresh it causes. This overload hides QWidget::show() for callers holding a
// CategorySidebar; to make the widget visible they need setVisible(true) or QWidget::show().
void CategorySidebar::show(const AsyncValue<std::vector<Category>>& categories, std::optional<std::int64_t> selected,
                           const QString& query, bool dark) {
  clearLayout(listColumn_);
  // Tested before the value, so an error is shown even if a value is present too.
  if (categories.hasError()) {
    listColumn_->addWidget(new QLabel(QStringLiteral("Error loading categories"), list_));
  } else if (!categories.hasValue()) {
    listColumn_->addWidget(new QLabel(QStringLiteral("Loading…"), list_));
  } else {
    auto tile = [&](const QString& text, const QString& icon, std::optional<std::int64_t> id) {
      auto* button = new QPushButton(text, list_);
      button->setObjectName(QStringLiteral("categoryTile"));
      button->setFixedHeight(40);
      // Two empty optionals compare equal, so "All Products", whose id is empty, is the
      // highlighted tile when no category is selected.
      const bool isSelected = id == selected;
      button->setIcon(materialIcon(icon, 18, IconStyle::outlined, isSelected ? AppTheme::primaryFor(dark) : kMuted));
      button->setStyleSheet(selectedStyle(isSelected, dark, 0.10, 0.20));
      connect(button, &QPushButton::clicked, this, [this, id] { onChoose_(id); });
      listColumn_->addWidget(button);
    };
    tile(kAllProducts, QStringLiteral("grid_view"), std::nullopt);
    const std::vector<Category> shown = filterCategories(*categories.value(), query);
    // Appears only when a search removed everything. With no categories and a blank query, "All
    // Products" stands alone without a message.
    if (shown.empty() && !query.trimmed().isEmpty()) {
      auto* none = new QLabel(QStringLiteral("No categories match"), list_);
      none->setObjectName(QStringLiteral("noCategoriesMatch"));
      none->setAlignment(Qt::AlignCenter);
      none->setStyleSheet(QStringLiteral("color: %1;").arg(kMuted.name()));
      listColumn_->addWidget(none);
    }
    for (const Category& category : shown) tile(category.name, QStringLiteral("category"), category.id);
  }
  listColumn_->addStretch(1);
}

// Finds the tiles by object name, so the name set in show() must stay the same as this one. The
// message labels have other names or types and are left out.
std::vector<QPushButton*> CategorySidebar::tiles() const {
  QList<QPushButton*> all = list_->findChildren<QPushButton*>(QStringLiteral("categoryTile"));
  return {all.begin(), all.end()};
}

CategoryChipBar::CategoryChipBar(CategoryChoice onChoose, std::function<void()> onAdd, QWidget* parent)
    : QWidget(parent), onChoose_(std::move(onChoose)) {
  setObjectName(QStringLiteral("categoryChipBar"));
  setFixedHeight(42);
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(8, 2, 8, 2);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  row_ = new QWidget(scroll);
  auto* chips = new QHBoxLayout(row_);
  chips->setContentsMargins(0, 0, 0, 0);
  chips->setSpacing(6);
  scroll->setWidget(row_);
  line->addWidget(scroll, 1);
  line->addWidget(addButton(this, onAdd));
}

// While loading or after an error the bar has no chips, not even "All", and only the add button
// remains. The query filters the chips here as well, though the bar has no search field of its
// own.
void CategoryChipBar::show(const AsyncValue<std::vector<Category>>& categories, std::optional<std::int64_t> selected,
                           const QString& query, bool dark) {
  clearLayout(row_->layout());
  if (!categories.hasValue() || categories.hasError()) return;
  auto chip = [&](const QString& text, std::optional<std::int64_t> id) {
    const bool isSelected = id == selected;
    auto* button = new QPushButton(isSelected ? QStringLiteral("✓ ") + text : text, row_);
    button->setObjectName(QStringLiteral("categoryChip"));
    // The second rule comes later in the sheet, so its 14px radius wins over the 8px one of a
    // selected chip.
    button->setStyleSheet(selectedStyle(isSelected, dark, 0.12, 0.25) +
                          QStringLiteral(" QPushButton { padding: 4px 12px; border-radius: 14px; }"));
    connect(button, &QPushButton::clicked, this, [this, id] { onChoose_(id); });
    row_->layout()->addWidget(button);
  };
  chip(kAll, std::nullopt);
  for (const Category& category : filterCategories(*categories.value(), query)) chip(category.name, category.id);
  // The cast holds because the constructor gives row_ a QHBoxLayout; change both together. The
  // stretch keeps the chips at the left.
  static_cast<QHBoxLayout*>(row_->layout())->addStretch(1);
}

std::vector<QPushButton*> CategoryChipBar::chips() const {
  QList<QPushButton*> all = row_->findChildren<QPushButton*>(QStringLiteral("categoryChip"));
  return {all.begin(), all.end()};
}

AddCategoryDialog::AddCategoryDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container) {
  setObjectName(QStringLiteral("addCategoryDialog"));
  setWindowTitle(QStringLiteral("Add Category"));
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Add Category"), this);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);
  name_ = new QLineEdit(this);
  name_->setPlaceholderText(QStringLiteral("Category Name"));
  column->addWidget(name_);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  QPushButton* saveButton = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
  saveButton->setObjectName(QStringLiteral("saveCategoryButton"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Save leads to save() and not to accept(), so the dialog stays open during the write and after
  // a failed one.
  connect(saveButton, &QPushButton::clicked, this, &AddCategoryDialog::save);
  column->addWidget(buttons);
}

// An empty name does nothing. saving_ blocks a second click while the first insert is running,
// which would otherwise add the category twice; it is cleared only on failure, as success closes
// the dialog.
void AddCategoryDialog::save() {
  if (name_->text().isEmpty() || saving_) return;
  saving_ = true;
  spawn(insert(this, &container_, name_->text()));
}

// The name is stored as typed: neither trimmed nor checked against others.
Task<void> AddCategoryDialog::insert(QPointer<AddCategoryDialog> self, ProviderContainer* container, QString name) {
  const std::shared_ptr<AppDatabase> db = container->read(appDatabaseProvider);
  try {
    Task<std::int64_t> inserting = db->insert(db->categories(), CategoriesCompanion::insert(name));
    co_await std::move(inserting);
  } catch (...) {
    AppLog::w(QStringLiteral("Could not add the category"), std::current_exception());
    // Lets the user press Save again with the typed name still in the field.
    if (self) self->saving_ = false;
    co_return;
  }
  if (self) self->accept();
}

// Does nothing if the parent is already gone. The task ends with the dialog but does not tell
// whether a category was added, and the dialog frees itself on closing.
Task<void> showCategoryDialog(QPointer<QWidget> parent, ProviderContainer* container) {
  if (!parent) co_return;
  auto* dialog = new AddCategoryDialog(*container, parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  co_await awaitDialog(dialog);
}

}  // namespace morvado

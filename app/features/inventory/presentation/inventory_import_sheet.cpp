/*
 * Offers three kinds of import choice in one dialog and hands back the one taken. The file button,
 * a card and a card's download button all end in choose(), which stores the choice and accepts the
 * dialog; nothing is imported or saved here. The cards are rebuilt from the search text at each
 * edit, and shown_ is refilled alongside them. ask() wraps the dialog in a task that ends when the
 * sheet finishes or is destroyed.
 */
#include "features/inventory/presentation/inventory_import_sheet.h"

#include "core/utils/completer.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/inventory/data/business_type_choices.h"
#include "features/inventory/presentation/line_clamped_text.h"
#include "features/inventory/presentation/max_extent_grid_layout.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>

namespace morvado {

namespace {

constexpr double kHeightShare = 0.88;
// An upper limit for the grid's cells, not a fixed width.
constexpr int kCellWidth = 200;
constexpr int kSpacing = 10;
constexpr double kCellAspect = 1.15;

// The builder ignores the container, as the sheet needs nothing from it, and returns a sheet
// without a parent.
const ShotRegistration kSheetShot{"inventory-import-sheet",
                                  [](ProviderContainer&) -> QWidget* { return new InventoryImportSheet(); }};

// One kind: icon badge, download button, label, description and "Tap to import".
// It asks for the height its label and description need at a width, so the
// grid's cells never cut them.
class ImportTypeCard : public QFrame {
 public:
  // Keeps only the kind and the callback from its arguments; the texts go to the child widgets.
  // The rows are the badge line, label, description and hint, and heightForWidth() counts on
  // exactly these four.
  ImportTypeCard(const BusinessTypeChoice& choice, std::function<void(InventoryImportChoice)> choose, QWidget* parent)
      : QFrame(parent), type_(choice.type), choose_(std::move(choose)) {
    setObjectName(QStringLiteral("importTypeCard"));
    setProperty("businessType", businessTypeName(choice.type));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("#importTypeCard { background: rgba(127, 127, 127, 20); border-radius: 12px; }"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Says the same as hasHeightForWidth() below: the card's height depends on its width. Keep the
    // two in step.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    column_->setSpacing(kCardSpacing);
    top_ = new QHBoxLayout;
    auto* badge = new QFrame(this);
    badge->setFixedSize(36, 36);
    badge->setStyleSheet(QStringLiteral("background: palette(highlight); border-radius: 18px;"));
    auto* badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new MaterialIcon(choice.icon, 20, IconStyle::outlined, badge);
    icon->setColor(Qt::white);
    badgeLayout->addWidget(icon, 0, Qt::AlignCenter);
    auto* download = new QToolButton(this);
    download->setObjectName(QStringLiteral("downloadSampleCsv"));
    download->setToolTip(QStringLiteral("Download sample CSV"));
    download->setAutoRaise(true);
    download->setIcon(materialIcon(QStringLiteral("download"), 20, IconStyle::outlined, palette().color(QPalette::Text)));
    // The tool button handles its own mouse events, so a click on it does not also reach
    // mouseReleaseEvent() and import the catalogue.
    connect(download, &QToolButton::clicked, this, [this] { choose_(InventoryDownloadSampleCsv{type_}); });
    top_->addWidget(badge);
    top_->addStretch();
    top_->addWidget(download);
    label_ = new LineClampedText(choice.label, 2, {.style = TextStyle::titleSmall, .pixelSize = 15, .weight = 700}, this);
    label_->setObjectName(QStringLiteral("kindLabel"));
    description_ = new LineClampedText(choice.description, 3, {.style = TextStyle::bodySmall, .pixelSize = 12}, this);
    description_->setObjectName(QStringLiteral("kindDescription"));
    tap_ = new QLabel(QStringLiteral("Tap to import"), this);
    tap_->setStyleSheet(QStringLiteral("color: palette(highlight); font-weight: 600; font-size: 11px;"));
    column_->addLayout(top_);
    column_->addWidget(label_);
    // The description takes the spare height, which keeps the hint at the bottom of a card taller
    // than it needs to be.
    column_->addWidget(description_, 1);
    column_->addWidget(tap_);
  }

  bool hasHeightForWidth() const override { return true; }
  // Adds up the column by hand: padding above and below, three gaps between four rows, and the
  // rows themselves. At width 200 the texts get 200 - 2 * 10 = 180, and the fixed part is 20 + 12
  // = 32 before the row heights. A new row or margin in the constructor must be added here too, or
  // the texts may be cut.
  int heightForWidth(int width) const override {
    const int inner = width - 2 * kCardPadding;
    return 2 * kCardPadding + 3 * kCardSpacing + top_->sizeHint().height() + label_->heightForWidth(inner) +
           description_->heightForWidth(inner) + tap_->sizeHint().height();
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The button stays tied to the widget where it was pressed, so a release can arrive from
    // outside the card. The rect test lets the user drag off the card to call the tap off.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      choose_(InventoryImportSampleCatalog{type_});
    }
  }

 private:
  static constexpr int kCardPadding = 10;
  static constexpr int kCardSpacing = 4;

  BusinessType type_;
  std::function<void(InventoryImportChoice)> choose_;
  QVBoxLayout* column_ = nullptr;
  QHBoxLayout* top_ = nullptr;
  LineClampedText* label_ = nullptr;
  LineClampedText* description_ = nullptr;
  QLabel* tap_ = nullptr;
};

}  // namespace

InventoryImportSheet::InventoryImportSheet(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Import products"));
  // Without a screen the dialog keeps its default size. With 1000 pixels of available height it
  // becomes 880 high.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    resize(720, static_cast<int>(screen->availableGeometry().height() * kHeightShare));
  }
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Import products"), this);
  setTextStyle(title, TextStyle::titleLarge);
  title->setStyleSheet(QStringLiteral("font-weight: 800;"));
  auto* intro = new QLabel(QStringLiteral("Import an Excel (.xlsx) or CSV file \u2014 new items are added, existing ones "
                                          "(same code) are updated. Or load a sample catalog."),
                           this);
  intro->setWordWrap(true);
  setTextStyle(intro, TextStyle::bodyMedium);
  auto* importFile = new QPushButton(QStringLiteral("Import Excel or CSV file\u2026"), this);
  importFile->setObjectName(QStringLiteral("importFile"));
  importFile->setIcon(materialIcon(QStringLiteral("upload_file"), 18, IconStyle::outlined, Qt::white));
  setButtonKind(importFile, ButtonKind::filled);
  connect(importFile, &QPushButton::clicked, this, [this] { choose(InventoryImportCsvFile{}); });
  search_ = new QLineEdit(this);
  search_->setPlaceholderText(QStringLiteral("Search shop types\u2026"));
  search_->addAction(materialIcon(QStringLiteral("search"), 18, IconStyle::outlined, palette().color(QPalette::Text)),
                     QLineEdit::LeadingPosition);
  search_->setStyleSheet(QStringLiteral("border-radius: 12px;"));
  connect(search_, &QLineEdit::textChanged, this, [this] { rebuildList(); });

  // Made without a parent; setWidget() below hands it to the scroll area.
  list_ = new QWidget;
  listLayout_ = new QVBoxLayout(list_);
  auto* scroll = new QScrollArea(this);
  scroll->setWidget(list_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The cards' grid follows the width: nothing scrolls sideways.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);

  column->addWidget(title);
  column->addWidget(intro);
  column->addWidget(importFile);
  column->addWidget(search_);
  column->addWidget(divider);
  column->addWidget(scroll, 1);
  // Must come after search_, list_ and listLayout_ are set, as rebuildList() uses all three.
  rebuildList();
}

// The choice is stored before accept(), because accept() emits finished at once and the handler in
// ask() reads choice() there. If the sheet is dismissed, choice_ stays empty.
void InventoryImportSheet::choose(InventoryImportChoice choice) {
  choice_ = choice;
  accept();
}

// Runs from the constructor and from the search field, never from a card's own click, so the old
// widgets can be deleted at once. Deleting a grid widget deletes its cards with it.
void InventoryImportSheet::rebuildList() {
  while (QLayoutItem* item = listLayout_->takeAt(0)) {
    // The closing stretch has no widget; deleting null does nothing.
    delete item->widget();
    delete item;
  }
  // Cleared before the early return below, so shownKinds() is empty when nothing matches.
  shown_.clear();
  const auto matches = filterBusinessTypes(search_->text());
  if (matches.empty()) {
    auto* none = new QLabel(QStringLiteral("No match for \u201c") + search_->text() + QStringLiteral("\u201d"), list_);
    none->setObjectName(QStringLiteral("noMatch"));
    none->setAlignment(Qt::AlignCenter);
    listLayout_->addWidget(none, 1);
    return;
  }
  // Holds a bare pointer to the sheet, which is fine for the cards since they are its descendants
  // and go with it.
  const auto chooser = [this](InventoryImportChoice choice) { choose(choice); };
  for (const auto& [group, members] : groupBusinessTypes(matches)) {
    auto* heading = new QLabel(group, list_);
    heading->setStyleSheet(QStringLiteral("font-weight: 700; color: palette(highlight);"));
    listLayout_->addWidget(heading);
    auto* cells = new QWidget(list_);
    cells->setObjectName(QStringLiteral("kindGrid"));
    auto* grid = new MaxExtentGridLayout({.maxCellWidth = kCellWidth, .spacing = kSpacing, .aspect = kCellAspect}, cells);
    for (const BusinessTypeChoice& member : members) {
      grid->addWidget(new ImportTypeCard(member, chooser, cells));
      // Added in the same step as the card, so shown_ follows the order on screen, group by group,
      // rather than the order of the matches.
      shown_.push_back(member.type);
    }
    listLayout_->addWidget(cells);
  }
  // Takes up the leftover height, so a few groups stay together at the top.
  listLayout_->addStretch();
}

Task<std::optional<InventoryImportChoice>> InventoryImportSheet::ask(QPointer<QWidget> parent) {
  if (!parent) co_return std::nullopt;
  auto* sheet = new InventoryImportSheet(parent);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  Completer<std::optional<InventoryImportChoice>> chosen;
  // Covers both accepting and dismissing: choice() is empty in the second case.
  QObject::connect(sheet, &QDialog::finished, sheet, [chosen, sheet] { chosen.complete(sheet->choice()); });
  // When the parent is deleted, the sheet goes without emitting finished, and the waiting caller
  // would never resume without this. After a normal close it fires as well, since the sheet
  // deletes itself, so the result relies on the first completion being the one that counts.
  QObject::connect(sheet, &QObject::destroyed, [chosen] { chosen.complete(std::nullopt); });
  sheet->open();
  Task<std::optional<InventoryImportChoice>> answer = chosen.task();
  co_return co_await std::move(answer);
}

}  // namespace morvado

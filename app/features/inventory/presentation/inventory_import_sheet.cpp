#include "features/inventory/presentation/inventory_import_sheet.h"

#include "core/utils/completer.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/inventory/data/business_type_choices.h"

#include <QGridLayout>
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
constexpr int kCellWidth = 200;
constexpr int kSpacing = 10;
constexpr double kCellAspect = 1.15;

const ShotRegistration kSheetShot{"inventory-import-sheet",
                                  [](ProviderContainer&) -> QWidget* { return new InventoryImportSheet(); }};

// One kind: icon badge, download button, label, description and "Tap to import".
class ImportTypeCard : public QFrame {
 public:
  ImportTypeCard(const BusinessTypeChoice& choice, std::function<void(InventoryImportChoice)> choose, QWidget* parent)
      : QFrame(parent), type_(choice.type), choose_(std::move(choose)) {
    setObjectName(QStringLiteral("importTypeCard"));
    setProperty("businessType", businessTypeName(choice.type));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kCellWidth, static_cast<int>(kCellWidth / kCellAspect));
    setStyleSheet(QStringLiteral("#importTypeCard { background: rgba(127, 127, 127, 20); border-radius: 12px; }"));
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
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
    connect(download, &QToolButton::clicked, this, [this] { choose_(InventoryDownloadSampleCsv{type_}); });
    top->addWidget(badge);
    top->addStretch();
    top->addWidget(download);
    auto* label = new QLabel(choice.label, this);
    label->setStyleSheet(QStringLiteral("font-weight: 700;"));
    label->setWordWrap(true);
    auto* description = new QLabel(choice.description, this);
    description->setWordWrap(true);
    setTextStyle(description, TextStyle::bodySmall);
    auto* tap = new QLabel(QStringLiteral("Tap to import"), this);
    tap->setStyleSheet(QStringLiteral("color: palette(highlight); font-weight: 600; font-size: 11px;"));
    column->addLayout(top);
    column->addWidget(label);
    column->addWidget(description, 1);
    column->addWidget(tap);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      choose_(InventoryImportSampleCatalog{type_});
    }
  }

 private:
  BusinessType type_;
  std::function<void(InventoryImportChoice)> choose_;
};

}  // namespace

InventoryImportSheet::InventoryImportSheet(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Import products"));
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

  list_ = new QWidget;
  listLayout_ = new QVBoxLayout(list_);
  auto* scroll = new QScrollArea(this);
  scroll->setWidget(list_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);

  column->addWidget(title);
  column->addWidget(intro);
  column->addWidget(importFile);
  column->addWidget(search_);
  column->addWidget(divider);
  column->addWidget(scroll, 1);
  rebuildList();
}

void InventoryImportSheet::choose(InventoryImportChoice choice) {
  choice_ = choice;
  accept();
}

void InventoryImportSheet::rebuildList() {
  while (QLayoutItem* item = listLayout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  shown_.clear();
  const auto matches = filterBusinessTypes(search_->text());
  if (matches.empty()) {
    auto* none = new QLabel(QStringLiteral("No match for \u201c") + search_->text() + QStringLiteral("\u201d"), list_);
    none->setObjectName(QStringLiteral("noMatch"));
    none->setAlignment(Qt::AlignCenter);
    listLayout_->addWidget(none, 1);
    return;
  }
  const auto chooser = [this](InventoryImportChoice choice) { choose(choice); };
  for (const auto& [group, members] : groupBusinessTypes(matches)) {
    auto* heading = new QLabel(group, list_);
    heading->setStyleSheet(QStringLiteral("font-weight: 700; color: palette(highlight);"));
    listLayout_->addWidget(heading);
    auto* cells = new QWidget(list_);
    auto* grid = new QGridLayout(cells);
    grid->setSpacing(kSpacing);
    grid->setContentsMargins(0, 0, 0, 0);
    constexpr int kColumns = 3;
    for (std::size_t i = 0; i < members.size(); ++i) {
      grid->addWidget(new ImportTypeCard(members[i], chooser, cells), static_cast<int>(i) / kColumns,
                      static_cast<int>(i) % kColumns, Qt::AlignLeft | Qt::AlignTop);
      shown_.push_back(members[i].type);
    }
    listLayout_->addWidget(cells);
  }
  listLayout_->addStretch();
}

Task<std::optional<InventoryImportChoice>> InventoryImportSheet::ask(QPointer<QWidget> parent) {
  if (!parent) co_return std::nullopt;
  auto* sheet = new InventoryImportSheet(parent);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  Completer<std::optional<InventoryImportChoice>> chosen;
  QObject::connect(sheet, &QDialog::finished, sheet, [chosen, sheet] { chosen.complete(sheet->choice()); });
  QObject::connect(sheet, &QObject::destroyed, [chosen] { chosen.complete(std::nullopt); });
  sheet->open();
  Task<std::optional<InventoryImportChoice>> answer = chosen.task();
  co_return co_await std::move(answer);
}

}  // namespace morvado

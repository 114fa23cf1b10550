#include "features/inventory/presentation/item_import_preview_dialog.h"

#include "core/utils/completer.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

const QColor kGreen(0x38, 0xA1, 0x69);
const QColor kIndigo(0x1A, 0x22, 0x7F);
const QColor kRed(0xE5, 0x3E, 0x3E);
const QColor kOrange(0xFF, 0x98, 0x00);
constexpr int kContentWidth = 520;
constexpr int kOpenUpTo = 5;

// An example plan for the shot: three new rows, two matched, one skipped, warnings.
ItemImportPlan examplePlan() {
  ItemImportPlan plan;
  for (const char* name : {"Masala Dosa", "Filter Coffee", "Idli"}) plan.rows.push_back({.name = QString::fromUtf8(name)});
  for (const char* name : {"Vada", "Tea"}) {
    plan.rows.push_back({.name = QString::fromUtf8(name), .existing = std::make_shared<const Item>(Item{.name = QString::fromUtf8(name)})});
  }
  plan.errors.push_back({7, QStringLiteral("\"Pongal\": RetailPrice is missing or invalid")});
  plan.warnings.push_back({3, QStringLiteral("\"Idli\": HSN \"12\" is not 4\u20138 digits")});
  plan.warnings.push_back({5, QStringLiteral("Code \"T1\" renames \"Chai\" to \"Tea\"")});
  plan.newCategories << QStringLiteral("Tiffin") << QStringLiteral("Drinks");
  plan.ignoredHeaders << QStringLiteral("Colour");
  return plan;
}

const ShotRegistration kPreviewShot{"items-import-preview", [](ProviderContainer&) -> QWidget* {
                                      return new ItemImportPreviewDialog(QStringLiteral("items.xlsx"), examplePlan());
                                    }};

QString colourCss(const QColor& colour) { return colour.name(QColor::HexRgb); }

}  // namespace

ItemImportPreviewDialog::ItemImportPreviewDialog(const QString& fileName, const ItemImportPlan& plan, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Import ") + fileName);
  auto* outer = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Import ") + fileName, this);
  setTextStyle(title, TextStyle::titleLarge);
  outer->addWidget(title);

  auto* body = new QWidget;
  body->setFixedWidth(kContentWidth);
  auto* content = new QVBoxLayout(body);
  content->setContentsMargins(0, 0, 0, 0);
  auto* counters = new QHBoxLayout;
  counters->addWidget(counter(QStringLiteral("New"), plan.newCount(), kGreen));
  counters->addWidget(counter(QStringLiteral("Update"), plan.updateCount(), kIndigo));
  counters->addWidget(counter(QStringLiteral("Skipped"), static_cast<int>(plan.errors.size()), kRed));
  content->addLayout(counters);

  if (!plan.newCategories.isEmpty()) {
    auto* categories = new QLabel(QStringLiteral("New categories: ") + plan.newCategories.join(QStringLiteral(", ")), body);
    categories->setObjectName(QStringLiteral("newCategories"));
    categories->setWordWrap(true);
    categories->setStyleSheet(QStringLiteral("font-size: 13px;"));
    content->addWidget(categories);
  }
  if (!plan.ignoredHeaders.isEmpty()) {
    auto* ignored = new QLabel(QStringLiteral("Ignored columns: ") + plan.ignoredHeaders.join(QStringLiteral(", ")), body);
    ignored->setObjectName(QStringLiteral("ignoredColumns"));
    ignored->setWordWrap(true);
    ignored->setStyleSheet(QStringLiteral("font-size: 12px; color: grey;"));
    content->addWidget(ignored);
  }

  updateExisting_ = new QCheckBox(QStringLiteral("Update existing items"), body);
  updateExisting_->setChecked(true);
  updateExisting_->setToolTip(QStringLiteral("Matched by Code, or by Name + Category. Blank cells keep current values."));
  auto* updateNote = new QLabel(QStringLiteral("Matched by Code, or by Name + Category. Blank cells keep current values."), body);
  updateStock_ = new QCheckBox(QStringLiteral("Overwrite stock quantities"), body);
  updateStock_->setChecked(true);
  auto* stockNote = new QLabel(QStringLiteral("Turn off to change prices only and keep current stock."), body);
  for (QLabel* note : {updateNote, stockNote}) {
    note->setWordWrap(true);
    setTextStyle(note, TextStyle::bodySmall);
  }
  const bool offersUpdate = plan.updateCount() > 0;
  for (QWidget* widget : std::initializer_list<QWidget*>{updateExisting_, updateNote}) {
    widget->setVisible(offersUpdate);
    content->addWidget(widget);
  }
  for (QWidget* widget : std::initializer_list<QWidget*>{updateStock_, stockNote}) {
    widget->setVisible(offersUpdate);
    content->addWidget(widget);
    connect(updateExisting_, &QCheckBox::toggled, widget, [widget, offersUpdate](bool on) { widget->setVisible(offersUpdate && on); });
  }

  if (!plan.errors.empty()) content->addWidget(issueSection(QStringLiteral("Rows that will be skipped"), plan.errors, kRed));
  if (!plan.warnings.empty()) content->addWidget(issueSection(QStringLiteral("Warnings"), plan.warnings, kOrange));
  content->addStretch();

  auto* scroll = new QScrollArea(this);
  scroll->setWidget(body);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setMinimumWidth(kContentWidth + 24);
  outer->addWidget(scroll, 1);

  auto* actions = new QHBoxLayout;
  actions->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("cancelImport"));
  setButtonKind(cancel, ButtonKind::text);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  import_ = new QPushButton(QStringLiteral("Import %1 items").arg(plan.rows.size()), this);
  import_->setObjectName(QStringLiteral("confirmImport"));
  import_->setIcon(materialIcon(QStringLiteral("upload"), 18, IconStyle::outlined, Qt::white));
  setButtonKind(import_, ButtonKind::filled);
  import_->setEnabled(!plan.rows.empty());
  connect(import_, &QPushButton::clicked, this, &QDialog::accept);
  actions->addWidget(cancel);
  actions->addWidget(import_);
  outer->addLayout(actions);
}

QWidget* ItemImportPreviewDialog::counter(const QString& label, int value, const QColor& colour) {
  auto* tile = new QFrame;
  tile->setObjectName(QStringLiteral("counter") + label);
  // The colour at 10 % opacity.
  tile->setStyleSheet(QStringLiteral("#counter%1 { background: rgba(%2, %3, %4, 26); border-radius: 10px; }")
                          .arg(label)
                          .arg(colour.red())
                          .arg(colour.green())
                          .arg(colour.blue()));
  auto* column = new QVBoxLayout(tile);
  auto* number = new QLabel(QString::number(value), tile);
  number->setObjectName(QStringLiteral("count"));
  number->setAlignment(Qt::AlignCenter);
  number->setStyleSheet(QStringLiteral("font-size: 22pt; font-weight: 700; color: %1;").arg(colourCss(colour)));
  auto* caption = new QLabel(label, tile);
  caption->setAlignment(Qt::AlignCenter);
  caption->setStyleSheet(QStringLiteral("font-size: 12pt;"));
  column->addWidget(number);
  column->addWidget(caption);
  return tile;
}

QWidget* ItemImportPreviewDialog::issueSection(const QString& label, const std::vector<ItemImportIssue>& issues,
                                               const QColor& colour) {
  auto* section = new QWidget;
  section->setObjectName(label == u"Warnings" ? QStringLiteral("warningsSection") : QStringLiteral("errorsSection"));
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 4, 0, 4);
  auto* header = new QToolButton(section);
  header->setObjectName(QStringLiteral("sectionHeader"));
  header->setText(QStringLiteral("%1 (%2)").arg(label).arg(issues.size()));
  header->setCheckable(true);
  header->setChecked(issues.size() <= kOpenUpTo);
  header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  header->setArrowType(header->isChecked() ? Qt::DownArrow : Qt::RightArrow);
  header->setAutoRaise(true);
  header->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;").arg(colourCss(colour)));
  auto* list = new QWidget(section);
  list->setObjectName(QStringLiteral("issueList"));
  auto* lines = new QVBoxLayout(list);
  lines->setContentsMargins(8, 0, 0, 0);
  lines->setSpacing(2);
  const std::size_t shown = std::min<std::size_t>(issues.size(), kListedIssues);
  for (std::size_t i = 0; i < shown; ++i) {
    auto* line = new QHBoxLayout;
    auto* row = new QLabel(issues[i].row >= 1 ? QStringLiteral("Row %1").arg(issues[i].row) : QString(), list);
    row->setStyleSheet(QStringLiteral("font-size: 12pt;"));
    row->setMinimumWidth(56);
    auto* message = new QLabel(issues[i].message, list);
    message->setObjectName(QStringLiteral("issueMessage"));
    message->setWordWrap(true);
    message->setStyleSheet(QStringLiteral("font-size: 13pt;"));
    line->addWidget(row);
    line->addWidget(message, 1);
    lines->addLayout(line);
  }
  if (issues.size() > kListedIssues) {
    auto* more = new QLabel(QStringLiteral("\u2026and %1 more").arg(issues.size() - kListedIssues), list);
    more->setObjectName(QStringLiteral("moreIssues"));
    lines->addWidget(more);
  }
  list->setVisible(header->isChecked());
  connect(header, &QToolButton::toggled, list, [header, list](bool open) {
    list->setVisible(open);
    header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
  });
  column->addWidget(header);
  column->addWidget(list);
  return section;
}

ItemImportChoice ItemImportPreviewDialog::choice() const {
  return {.updateExisting = updateExisting_->isChecked(), .updateStock = updateStock_->isChecked()};
}

Task<std::optional<ItemImportChoice>> ItemImportPreviewDialog::ask(QPointer<QWidget> parent, QString fileName,
                                                                   ItemImportPlan plan) {
  if (!parent) co_return std::nullopt;
  auto* dialog = new ItemImportPreviewDialog(fileName, plan, parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  Completer<std::optional<ItemImportChoice>> chosen;
  QObject::connect(dialog, &QDialog::accepted, dialog, [chosen, dialog] { chosen.complete(dialog->choice()); });
  QObject::connect(dialog, &QDialog::finished, [chosen] { chosen.complete(std::nullopt); });
  QObject::connect(dialog, &QObject::destroyed, [chosen] { chosen.complete(std::nullopt); });
  dialog->open();
  Task<std::optional<ItemImportChoice>> answer = chosen.task();
  co_return co_await std::move(answer);
}

}  // namespace morvado

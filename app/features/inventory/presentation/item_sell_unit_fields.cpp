/*
 * Lets the user choose a sell unit through a button that shows the present one and a dialog that
 * lists the units by category. A click on the field opens a fresh picker; a click on a row stores
 * the unit and accepts the dialog, and the field then hands the unit to its callback. The field
 * does not change itself on a pick: its owner calls setUnit() when the new unit is to be shown.
 */
#include "features/inventory/presentation/item_sell_unit_fields.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_mode_notifier.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace morvado {

namespace {

// Ties a category to the heading shown above its units.
struct CategoryHeading {
  SellUnitCategory category;
  const char* text;
};

// The headings appear in this order, whatever order the grouped units come in. A category without
// an entry here would have its units left out of the picker.
const CategoryHeading kHeadings[] = {
    {SellUnitCategory::count, "🔢  Count / Number"},    {SellUnitCategory::mass, "⚖️  Mass / Weight"},
    {SellUnitCategory::length, "📏  Length / Linear"},  {SellUnitCategory::volume, "🧪  Volume / Liquid"},
    {SellUnitCategory::packaging, "📦  Packaging"},      {SellUnitCategory::area, "📐  Area / Space"},
};

// Writes the colour as style-sheet text, with alpha from 0 to 255: 46 is about 18 percent and 20
// about 8 percent.
QString rgba(QColor color, int alpha) {
  color.setAlpha(alpha);
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

// Passes the length along because a string_view need not end in a null character.
QString utf8Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

}  // namespace

SellUnitPicker::SellUnitPicker(const SellUnit& current, bool dark, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("sellUnitPicker"));
  setWindowTitle(QStringLiteral("Select sell unit"));
  // The height is 72 percent of the usable screen, so 1000 pixels give 720. Without a screen the
  // dialog keeps its default size.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) resize(420, screen->availableGeometry().height() * 72 / 100);
  const QColor accent = AppTheme::primaryFor(dark);
  auto* column = new QVBoxLayout(this);
  auto* header = new QHBoxLayout;
  auto* title = new QLabel(QStringLiteral("Select sell unit"), this);
  title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 800;"));
  auto* close = new QPushButton(QStringLiteral("✕"), this);
  close->setFlat(true);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  header->addWidget(title, 1);
  header->addWidget(close);
  column->addLayout(header);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  auto* list = new QWidget(scroll);
  auto* rows = new QVBoxLayout(list);
  const auto byCategory = sellUnitsByCategory();
  for (const CategoryHeading& heading : kHeadings) {
    auto* label = new QLabel(QString::fromUtf8(heading.text), list);
    label->setStyleSheet(QStringLiteral("font-weight: 700; margin-top: 8px;"));
    rows->addWidget(label);
    const auto found = byCategory.find(heading.category);
    // A category without units keeps its heading and simply has no rows below it.
    if (found == byCategory.end()) continue;
    for (const SellUnit& unit : found->second) {
      // Units are compared by code. The current one shows a tick in place of its code and is set
      // off by weight and tint.
      const bool isCurrent = unit.code == current.code;
      auto* row = new QPushButton(utf8Text(unit.label) + QStringLiteral("    ") + (isCurrent ? QStringLiteral("✔") : utf8Text(unit.code)), list);
      row->setObjectName(QStringLiteral("sellUnitRow"));
      row->setProperty("unitCode", utf8Text(unit.code));
      row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px; border: none; font-weight: %1; %2 }")
                             .arg(isCurrent ? 700 : 500)
                             .arg(isCurrent ? QStringLiteral("background: %1;").arg(rgba(accent, dark ? 46 : 20)) : QString()));
      // The unit is captured by value, because byCategory is gone once the constructor returns.
      connect(row, &QPushButton::clicked, this, [this, unit] { pick(unit); });
      rows->addWidget(row);
    }
  }
  rows->addStretch(1);
  scroll->setWidget(list);
  column->addWidget(scroll, 1);
}

// The unit is stored before accept(), since the handlers of accepted read it through picked().
void SellUnitPicker::pick(const SellUnit& unit) {
  picked_ = unit;
  accept();
}

SellUnitField::SellUnitField(SellUnit unit, bool dark, std::function<void(SellUnit)> onPicked, QWidget* parent)
    : QPushButton(parent), unit_(unit), dark_(dark) {
  setObjectName(QStringLiteral("sellUnitField"));
  setMinimumHeight(40);
  setUnit(unit);
  connect(this, &QPushButton::clicked, this, [this, onPicked = std::move(onPicked)] {
    auto* picker = new SellUnitPicker(unit_, dark_, this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // Closing with the cross rejects the dialog and does not come here. The picker can still be
    // read, as deletion on close waits for the event loop.
    connect(picker, &QDialog::accepted, this, [picker, onPicked] {
      if (std::optional<SellUnit> unit = picker->picked()) onPicked(*unit);
    });
    picker->open();
  });
}

void SellUnitField::setUnit(const SellUnit& unit) {
  unit_ = unit;
  // Both texts go in with one arg() call, so a percent sign followed by a digit in a code or label
  // is not taken for a place marker.
  setText(QStringLiteral("[%1]  %2  ▾").arg(utf8Text(unit.code), utf8Text(unit.label)));
  setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 10px; }"));
  setToolTip(utf8Text(unit.label));
}

namespace {

const ShotRegistration kUnitPickerShot{"unit-picker", [](ProviderContainer& container) -> QWidget* {
  return new SellUnitPicker(sellUnitFromStorage(QStringLiteral("KGS")), container.read(themeModeProvider));
}};

}  // namespace

}  // namespace morvado

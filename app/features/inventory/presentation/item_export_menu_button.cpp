/*
 * Builds the popup menu of export choices from one table and opens it under the widget on a left
 * click. The menu hands the chosen format to a callback, and the button's callback spawns the bulk
 * export for it. The screenshot registration uses the same builder with a callback that does
 * nothing.
 */
#include "features/inventory/presentation/item_export_menu_button.h"

#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "features/inventory/presentation/item_bulk_flows.h"

#include <QHBoxLayout>
#include <QMouseEvent>

namespace morvado {

namespace {

constexpr int kEntryHeight = 48;

const ShotRegistration kExportShot{"items-export", [](ProviderContainer&) -> QWidget* {
                                     return buildItemExportMenu(nullptr, [](ItemExportFormat) {});
                                   }};

struct Entry {
  ItemExportFormat format;
  const char* icon;
  IconStyle style;
  const char* text;
};

constexpr Entry kEntries[] = {
    {ItemExportFormat::excel, "grid_on", IconStyle::filled, "Export all items (Excel)"},
    {ItemExportFormat::csv, "description", IconStyle::outlined, "Export all items (CSV)"},
    {ItemExportFormat::templateExcel, "download", IconStyle::outlined, "Blank import template (Excel)"},
    {ItemExportFormat::templateCsv, "download", IconStyle::outlined, "Blank import template (CSV)"},
};

}  // namespace

QMenu* buildItemExportMenu(QWidget* parent, std::function<void(ItemExportFormat)> choose) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("itemExportMenu"));
  menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: %1px; padding: 0 16px; }").arg(kEntryHeight - 8));
  for (const Entry& entry : kEntries) {
    // The divider goes in front of templateExcel, so that entry has to stay the first template in
    // kEntries.
    if (entry.format == ItemExportFormat::templateExcel) menu->addSeparator();
    QAction* action = menu->addAction(
        materialIcon(QString::fromLatin1(entry.icon), 20, entry.style, menu->palette().color(QPalette::Text)),
        QString::fromUtf8(entry.text));
    // The lambda holds its own copy of choose, because the action fires after this function has
    // returned.
    QObject::connect(action, &QAction::triggered, menu, [choose, format = entry.format] { choose(format); });
  }
  return menu;
}

ItemExportMenuButton::ItemExportMenuButton(ProviderContainer& container, QWidget* visual, QWidget* parent)
    : QWidget(parent), container_(container) {
  setToolTip(QStringLiteral("Export products"));
  setCursor(Qt::PointingHandCursor);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  visual->setParent(this);
  // Clicks pass through the visual to this widget, so mouseReleaseEvent gets them even where the
  // visual is itself a button.
  visual->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout->addWidget(visual);
}

void ItemExportMenuButton::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that was pressed, so dragging off before letting go cancels
  // the click.
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  QMenu* menu = buildItemExportMenu(this, [this](ItemExportFormat format) {
    spawn(runItemBulkExport(QPointer<QWidget>(this), &container_, format));
  });
  // popup() returns at once, so the menu has to delete itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(mapToGlobal(QPoint(0, height())));
}

}  // namespace morvado

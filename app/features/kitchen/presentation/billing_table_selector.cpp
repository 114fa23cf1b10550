/*
 * Shows the billing table as a chip, or a button for adding tables while there are none, and opens
 * a menu to change the table or act on its order. Provider changes all lead to refresh, which
 * reads the current values again and redraws the chip. A menu pick travels as a string through
 * choose, which either navigates or starts a coroutine. Those coroutines may outlive the widget,
 * so they hold it by QPointer and turn errors into messages themselves.
 */
#include "features/kitchen/presentation/billing_table_selector.h"

#include "core/router/go_router_provider.h"
#include "core/utils/subscription.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_mode_notifier.h"
#include "features/billing/data/billing_controller.h"
#include "features/kitchen/data/billing_table_switch.h"
#include "features/kitchen/data/dining_tables_notifier.h"
#include "features/kitchen/data/selected_billing_table_notifier.h"
#include "features/kitchen/data/table_service.h"
#include "features/kitchen/data/table_overviews_provider.h"
#include "features/kitchen/data/table_stage.h"
#include "features/kitchen/presentation/kitchen_routes.h"
#include "features/kitchen/presentation/print_table_bill.h"
#include "features/kitchen/presentation/table_action_messages.h"
#include "features/kitchen/presentation/table_menu_row.h"
#include "features/kitchen/presentation/table_order_actions.h"
#include "features/settings/data/table_management_settings.h"

#include <QFont>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

namespace morvado {

namespace {

// These values share the menu rows' data with table ids, so none of them may equal the id of a
// table.
const QString kFloor = QStringLiteral("__floor__");
const QString kManage = QStringLiteral("__manage__");
// The four order actions below must begin with this, because choose tells them from table ids by
// the prefix alone.
const QString kActionPrefix = QStringLiteral("__act_");
const QString kPrintBill = QStringLiteral("__act_bill");
const QString kShiftOrder = QStringLiteral("__act_shift");
const QString kMergeOrder = QStringLiteral("__act_merge");
const QString kCancelOrder = QStringLiteral("__act_cancel");

constexpr QRgb kSelectedLight = 0xFF1A227F;
constexpr QRgb kSelectedDark = 0xFF9BA3FF;
constexpr QRgb kMutedLight = 0xFF555A91;
constexpr QRgb kMutedDark = 0xFF94A3B8;

// A table without an overview counts as vacant.
TableStage stageOf(const std::vector<TableOverview>& overviews, const QString& id) {
  const std::optional<TableOverview> overview = overviewOf(overviews, id);
  return overview ? overview->stage() : TableStage::vacant;
}

// The chip's name part and its stage part (" · Running", empty while vacant).
std::pair<QString, QString> tableLabel(const std::optional<DiningTable>& table,
                                       const std::vector<TableOverview>& overviews) {
  if (!table) return {QStringLiteral("Select table"), QString()};
  const std::optional<TableOverview> overview = overviewOf(overviews, table->id);
  // Falls back to the table's plain name when no overview lists it.
  const QString name = overview ? overview->displayName() : table->name;
  if (!overview || overview->stage() == TableStage::vacant) return {name, QString()};
  return {name, QStringLiteral(" · ") + tableStageLabel(overview->stage())};
}

}  // namespace

// Builds both the button and the chip once; refresh later decides which of them shows.
BillingTableSelector::BillingTableSelector(ProviderContainer& container, TableControlsOptions options, QWidget* parent)
    : QWidget(parent), container_(container), options_(options) {
  setObjectName(QStringLiteral("billingTableSelector"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  addTables_ = new QPushButton(QStringLiteral("Add tables"), this);
  addTables_->setObjectName(QStringLiteral("addTablesButton"));
  addTables_->setFlat(true);
  addTables_->setIcon(materialIcon(QStringLiteral("table_restaurant"), 16, IconStyle::outlined,
                                   palette().color(QPalette::ButtonText)));
  addTables_->setAutoDefault(false);
  row->addWidget(addTables_);

  chip_ = new QPushButton(this);
  chip_->setObjectName(QStringLiteral("tableChip"));
  chip_->setToolTip(QStringLiteral("Select table"));
  chip_->setAutoDefault(false);
  chip_->setSizePolicy(options.fill ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
  chip_->setStyleSheet(
      QStringLiteral("QPushButton#tableChip { border: 1px solid palette(mid); border-radius: 8px; "
                     "text-align: left; }"));
  // The chip has no text of its own: icon, name, stage and arrow are child widgets laid out inside
  // the button.
  auto* inside = new QHBoxLayout(chip_);
  const int across = options.compact ? 8 : 10;
  const int down = options.compact ? 4 : 6;
  inside->setContentsMargins(across, down, across, down);
  inside->setSpacing(6);
  icon_ = new MaterialIcon(QStringLiteral("table_restaurant"), options.compact ? 14 : 16, IconStyle::outlined, chip_);
  label_ = new ElidedLabel(QString(), chip_);
  label_->setObjectName(QStringLiteral("tableChipLabel"));
  QFont font = label_->font();
  font.setPointSize(options.compact ? 11 : 12);
  label_->setFont(font);
  stage_ = new ElidedLabel(QString(), chip_);
  stage_->setObjectName(QStringLiteral("tableChipStage"));
  stage_->setFont(font);
  inside->addWidget(icon_);
  inside->addWidget(label_);
  // Takes the spare width, which keeps the arrow at the right end of a filling chip.
  inside->addWidget(stage_, 1);
  inside->addWidget(
      new MaterialIcon(QStringLiteral("arrow_drop_down"), options.compact ? 18 : 20, IconStyle::outlined, chip_));
  // A QPushButton sizes itself by its own text and icon, not by a layout inside it, so the height
  // is set by hand. A label 18 high with 6 above and below gives 18 + 12 + 2 = 32.
  chip_->setMinimumHeight(label_->sizeHint().height() + 2 * down + 2);
  row->addWidget(chip_, options.fill ? 1 : 0);

  connect(addTables_, &QPushButton::clicked, this,
          [this] { container_.read(goRouterProvider)->push(tableManagementLocation()); });
  connect(chip_, &QPushButton::clicked, this, [this] { openMenu(); });
  // The generic parameter lets one handler serve providers of different value types. The value is
  // ignored, since refresh reads everything anew.
  auto refreshed = [this](const auto&) { refresh(); };
  // The handlers capture this, so each subscription has to end with the widget.
  keepUntilDestroyed(this, container_.listen(tableManagementVisibleProvider, refreshed));
  keepUntilDestroyed(this, container_.listen(diningTablesProvider, refreshed));
  keepUntilDestroyed(this, container_.listen(selectedBillingTableIdProvider, refreshed));
  keepUntilDestroyed(this, container_.listen(tableOverviewsProvider, refreshed));
  keepUntilDestroyed(this, container_.listen(themeModeProvider, refreshed));
  // Sets the first state from the current values instead of waiting for a change.
  refresh();
}

// Uses the full texts, so a chip too narrow for its label still reports all of it, such as "T4 ·
// Running".
QString BillingTableSelector::shownText() const {
  return addTables_->isVisible() ? addTables_->text() : label_->fullText() + stage_->fullText();
}

void BillingTableSelector::refresh() {
  const bool visible = container_.read(tableManagementVisibleProvider);
  setVisible(visible);
  // The children keep their old state while hidden; the listener on this provider refreshes them
  // when the module comes back.
  if (!visible) return;
  const std::vector<DiningTable>& tables = container_.read(diningTablesProvider);
  // Exactly one of the two is shown, depending on whether there are tables.
  addTables_->setVisible(tables.empty());
  chip_->setVisible(!tables.empty());
  const std::optional<DiningTable> table = container_.read(selectedBillingTableProvider);
  const auto [name, stage] = tableLabel(table, container_.read(tableOverviewsProvider));
  label_->setText(name);
  stage_->setText(stage);
  // The stage gives way first; the table's own name always shows whole.
  label_->setMinimumWidth(label_->fontMetrics().horizontalAdvance(table ? table->name : name));
  const bool dark = container_.read(themeModeProvider);
  // The icon is in the accent colour while a table is selected and muted otherwise, in the shade
  // for the current theme.
  icon_->setColor(
      QColor::fromRgba(table ? (dark ? kSelectedDark : kSelectedLight) : (dark ? kMutedDark : kMutedLight)));
}

// Builds a new menu from the state at this moment; later changes do not reach an open menu. The
// returned pointer is valid only until the menu closes.
QMenu* BillingTableSelector::openMenu() {
  const std::vector<DiningTable>& tables = container_.read(diningTablesProvider);
  const std::optional<QString> selectedId = container_.read(selectedBillingTableIdProvider);
  const std::optional<DiningTable> selected = container_.read(selectedBillingTableProvider);
  const std::vector<TableOverview>& overviews = container_.read(tableOverviewsProvider);
  const bool dark = container_.read(themeModeProvider);
  const QColor ink = palette().color(QPalette::WindowText);

  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("tableMenu"));
  // Each opening makes a new menu, which would otherwise pile up as children of this widget.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  addTableMenuRow(menu, materialIcon(QStringLiteral("grid_view"), 18, IconStyle::outlined, ink),
                  QStringLiteral("Floor view (all tables)"), kFloor);
  menu->addSeparator();
  // This row carries no value, which choose receives as nullopt and takes as leaving the table. It
  // is the checked one while no table is selected.
  addTableMenuRow(menu, QIcon(), QStringLiteral("No table"), std::nullopt, !selectedId);
  menu->addSeparator();
  for (const DiningTable& table : tables) {
    const TableStage stage = stageOf(overviews, table.id);
    const QColor colour = QColor::fromRgba(stageColor(stage, dark));
    // A vacant table gets no stage text; its icon colour alone shows the stage.
    const std::optional<TableMenuStage> shownStage =
        stage == TableStage::vacant ? std::nullopt : std::optional(TableMenuStage{tableStageLabel(stage), colour});
    // A merged table stays in the list under its own id, with only its text telling that it is
    // merged.
    addTableMenuRow(menu, materialIcon(QStringLiteral("table_restaurant"), 18, IconStyle::outlined, colour),
                    table.mergedInto ? table.name + QStringLiteral(" (merged)") : table.name, table.id,
                    table.id == selectedId, shownStage);
  }
  const std::optional<TableOverview> current =
      selected ? overviewOf(overviews, selected->id) : std::optional<TableOverview>();
  // The actions apply to the selected table, so they appear only when it has an order.
  if (current && current->hasOrder()) {
    menu->addSeparator();
    // Only the wording depends on the stage; printing and reprinting are the same action.
    const bool billed = current->stage() == TableStage::billed;
    addTableMenuRow(menu, materialIcon(QStringLiteral("receipt_long"), 18, IconStyle::outlined, ink),
                    billed ? QStringLiteral("Reprint bill") : QStringLiteral("Print bill"), kPrintBill);
    addTableMenuRow(menu, materialIcon(QStringLiteral("swap_horiz"), 18, IconStyle::outlined, ink),
                    QStringLiteral("Shift to another table"), kShiftOrder);
    addTableMenuRow(menu, materialIcon(QStringLiteral("merge"), 18, IconStyle::outlined, ink),
                    QStringLiteral("Merge into another table"), kMergeOrder);
    addTableMenuRow(menu, materialIcon(QStringLiteral("cancel"), 18, IconStyle::outlined, ink),
                    QStringLiteral("Cancel order"), kCancelOrder);
  }
  menu->addSeparator();
  addTableMenuRow(menu, materialIcon(QStringLiteral("settings"), 18, IconStyle::outlined, ink),
                  QStringLiteral("Manage tables"), kManage);
  connect(menu, &QMenu::triggered, this, [this](QAction* action) {
    // A row without data must become nullopt, not an empty string, which would be taken for a
    // table id.
    choose(action->data().isValid() ? std::optional(action->data().toString()) : std::nullopt);
  });
  // Opens at the chip's lower left corner. Unlike exec, popup returns at once, so the choice
  // arrives later through the signal.
  menu->popup(chip_->mapToGlobal(QPoint(0, chip_->height())));
  return menu;
}

// The two page links are tested first, then the order actions, and what remains is a table to
// switch to.
void BillingTableSelector::choose(const std::optional<QString>& value) {
  if (value == kManage) {
    container_.read(goRouterProvider)->push(tableManagementLocation());
    return;
  }
  if (value == kFloor) {
    container_.read(goRouterProvider)->go(tablesLocation());
    return;
  }
  // Read again here, because the selection may have changed while the menu was open.
  const std::optional<DiningTable> selected = container_.read(selectedBillingTableProvider);
  if (!selected || !value || !value->startsWith(kActionPrefix)) {
    // The coroutine gets the widget as a QPointer and the id as a copy, so it can go on after this
    // call returns.
    spawn(switchTable(this, &container_, value));
    return;
  }
  spawn(runAction(this, &container_, selected->id, *value));
}

Task<void> BillingTableSelector::switchTable(QPointer<BillingTableSelector> selector, ProviderContainer* container,
                                             std::optional<QString> tableId) {
  // Nobody awaits a spawned task, so a failure has to be reported here.
  try {
    co_await switchBillingTable(*container, std::move(tableId));
  } catch (...) {
    // A selector destroyed during the switch leaves the error unshown.
    if (selector) showTableActionMessage(tableActionErrorText(std::current_exception()), kTableActionOrange);
  }
}

// Stores the register's cart, reloads the overviews and only then starts the chosen action, so its
// dialogs work from stored data.
Task<void> BillingTableSelector::runAction(QPointer<BillingTableSelector> selector, ProviderContainer* container,
                                           QString tableId, QString action) {
  std::vector<TableOverview> overviews;
  try {
    // The action sees what is on the register now.
    co_await container->read(tableServiceProvider)->flushRegister();
    // Loaded anew after the flush rather than read from the provider, which may not yet reflect
    // what was just written.
    overviews = co_await loadTableOverviews(*container);
  } catch (...) {
    showTableActionMessage(tableActionErrorText(std::current_exception()), kTableActionOrange);
    co_return;
  }
  const std::optional<TableOverview> overview = overviewOf(overviews, tableId);
  // The table may have disappeared since the choice, and without the selector there is no window
  // to show a dialog in.
  if (!overview || !selector) co_return;
  // The window can close while an action waits for the user, so it is held by QPointer too.
  QPointer<QWidget> context = selector->window();
  if (action == kPrintBill) {
    co_await printTableBill(context, *container, tableId);
  } else if (action == kShiftOrder) {
    // Both overview and overviews live in this coroutine's frame, so they last until the awaited
    // action has finished.
    co_await shiftTable(context, *container, *overview, overviews);
  } else if (action == kMergeOrder) {
    co_await mergeTable(context, *container, *overview, overviews);
  } else if (action == kCancelOrder) {
    co_await cancelTableOrder(context, *container, *overview);
  }
}

}  // namespace morvado

// The products table's rows as a shop uses them, through the real view: the
// row actions are painted, so a test finds them where the view draws them and
// clicks, points and hovers there.
//
//   ItemsTableProbe probe(screen);
//   probe.click(probe.action(0, ItemRowAction::edit));
#pragma once

#include "features/inventory/presentation/item_row_actions.h"
#include "features/inventory/presentation/items_screen.h"

#include <QApplication>
#include <QHelpEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <optional>
#include <vector>

namespace morvado::testing {

class ItemsTableProbe {
 public:
  explicit ItemsTableProbe(ItemsScreen* screen) : screen_(screen) {}

  QTableView* table() const { return screen_->table(); }
  int rows() const { return table()->model() ? table()->model()->rowCount() : 0; }
  int actionsColumn() const { return table()->model()->columnCount() - 1; }
  QRect cell(int row, int column) const { return table()->visualRect(table()->model()->index(row, column)); }

  // The row's actions as drawn now, from the left.
  std::vector<ItemRowActions::Target> actions(int row) const {
    return ItemRowActions::targets(cell(row, actionsColumn()));
  }
  std::optional<ItemRowActions::Target> action(int row, std::optional<ItemRowAction> which) const {
    for (const ItemRowActions::Target& target : actions(row)) {
      if (target.action == which) return target;
    }
    return std::nullopt;
  }
  QStringList tooltips(int row) const {
    QStringList shown;
    for (const ItemRowActions::Target& target : actions(row)) shown << tooltipAt(target.rect.center());
    return shown;
  }

  // The actions' cell made `width` wide, as a narrow window leaves it.
  void narrowActions(int width) const {
    // The grid line takes one pixel of the column.
    table()->setColumnWidth(actionsColumn(), width + (table()->showGrid() ? 1 : 0));
  }

  void click(const ItemRowActions::Target& target) const {
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, target.rect.center());
  }
  void hover(const QPoint& point) const { QTest::mouseMove(table()->viewport(), point); }

  // The tooltip the view shows at `point`, or nothing.
  QString tooltipAt(const QPoint& point) const {
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, point, table()->viewport()->mapToGlobal(point));
    QApplication::sendEvent(table()->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  }

  // The menu the narrow cell's "Actions" button opened, if one is shown.
  static QMenu* shownMenu() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* menu = qobject_cast<QMenu*>(window); menu && menu->isVisible()) return menu;
    }
    return nullptr;
  }

 private:
  ItemsScreen* screen_;
};

}  // namespace morvado::testing

// The floor at "/tables": every dining table as a card coloured by its stage,
// a filter chip per stage with its count, and the table sheet with every
// action of a table's order. A tap on a free table that is not merged opens it
// on the register; any other tap, or a long press, opens its sheet. "Counter
// bill" saves the register's table and goes back to counter billing.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"
#include "features/kitchen/data/table_overview.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace morvado {

class CardGrid;
class FilterChip;
class TableCard;
class TableSheet;

// Where the floor leads: `go` replaces the shell's page ("/billing"), `push` puts one on top ("/kitchen").
struct FloorNavigation {
  std::function<void(const QString&)> go;
  std::function<void(const QString&)> push;
};

class TablesFloorScreen : public QWidget {
  Q_OBJECT

 public:
  TablesFloorScreen(ProviderContainer& container, FloorNavigation navigation, QWidget* parent = nullptr);
  ~TablesFloorScreen() override;

  QPushButton* counterBillButton() const { return counterBill_; }
  QToolButton* kitchenButton() const { return kitchen_; }
  QToolButton* manageButton() const { return manage_; }
  // "All" first, then vacant, occupied and billed.
  FilterChip* filterChip(std::optional<TableStage> stage) const;
  std::vector<TableCard*> cards() const;
  TableCard* cardOf(const QString& tableId) const;
  QString emptyText() const;
  // "On the register: Table 1 + Table 3" while the register bills a table; empty otherwise.
  QString onRegisterText() const;
  // The sheet shown now, none while none is open.
  TableSheet* openSheet() const;

  // Opens the table's sheet, as a long press on its card does.
  void showDetails(const QString& tableId);

 private:
  void refresh();
  void setFilter(std::optional<TableStage> stage);
  void tap(const QString& tableId);
  void open(const TableOverview& overview);
  static Task<void> openTable(QPointer<TablesFloorScreen> screen, ProviderContainer* container, QString tableId);
  static Task<void> goToCounter(QPointer<TablesFloorScreen> screen, ProviderContainer* container);

  ProviderContainer& container_;
  FloorNavigation navigation_;
  std::optional<TableStage> filter_;
  QToolButton* kitchen_;
  QPushButton* counterBill_;
  QToolButton* manage_;
  QLabel* onRegister_;
  QStackedWidget* body_;
  std::vector<std::pair<std::optional<TableStage>, FilterChip*>> chips_;
  QScrollArea* scroll_;
  CardGrid* grid_;
  QLabel* empty_;
  QPointer<TableSheet> sheet_;
  Subscription repaint_;
};

}  // namespace morvado

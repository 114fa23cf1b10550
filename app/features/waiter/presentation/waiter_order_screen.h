// Taking an order for one table on the phone: what the table already has,
// the register's menu (search, categories, list or grid), add-ons, a note and
// quantities, a review, and the send that prints a KOT on the register.
// Closes after a successful send (telling how the KOT went) or on back.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"
#include "features/waiter/data/waiter_client.h"
#include "features/waiter/data/waiter_order_draft.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace morvado {

class CircularProgressIndicator;
class MaterialIcon;
class WaiterBottomSheet;
class CardGrid;
class WaiterPhoneBar;

class WaiterOrderScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kGridKey = "waiter_menu_grid";

  WaiterOrderScreen(ProviderContainer& container, std::shared_ptr<WaiterClient> client, WaiterMenu menu,
                    WaiterTable table, std::function<void()> onUnpair, QWidget* parent = nullptr);

  const WaiterOrderDraft& draft() const { return draft_; }
  const WaiterTable& table() const { return table_; }
  bool sending() const { return sending_; }
  bool grid() const { return grid_; }

  // The back action: at once with an empty draft, else after "Discard".
  void goBack();
  void setGrid(bool on);

  WaiterPhoneBar* bar() const { return bar_; }
  QLineEdit* searchField() const { return search_; }
  QToolButton* gridToggle() const { return gridToggle_; }
  QList<QPushButton*> categoryChips() const;
  // One per item shown, in menu order, list or grid.
  QList<QPushButton*> itemButtons() const;
  QPushButton* reviewButton() const { return review_; }
  QPushButton* sendButton() const { return send_; }
  QWidget* bottomBar() const { return bottomBar_; }
  QWidget* alreadyOrdered() const { return alreadyOrdered_; }
  QLabel* noItemsLabel() const { return noItems_; }

 signals:
  // The screen is done: sent or left.
  void closed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  static Task<void> loadTable(QPointer<WaiterOrderScreen> self, std::shared_ptr<WaiterClient> client, QString tableId,
                              std::function<void()> onUnpair);
  static Task<void> loadGrid(QPointer<WaiterOrderScreen> self, std::shared_ptr<Preferences> preferences);
  static Task<void> confirmDiscard(QPointer<WaiterOrderScreen> self);
  static Task<void> runSend(QPointer<WaiterOrderScreen> self, std::shared_ptr<WaiterClient> client, QString tableId,
                            std::vector<WaiterOrderLine> lines, QString orderId, std::function<void()> onUnpair);

  void add(const WaiterMenuItem& item, std::vector<WaiterModifier> modifiers = {},
           std::optional<QString> note = std::nullopt, int qty = 1);
  void customize(const WaiterMenuItem& item);
  void review();
  void send();
  void close();
  void rebuildMenu();
  void rebuildChips();
  void showAlreadyOrdered();
  void showDraft();
  QPushButton* listRow(const WaiterMenuItem& item);
  QPushButton* gridCard(const WaiterMenuItem& item);

  // A shown item: its button, the badge with its count in the draft and, in the list, its add icon.
  struct MenuRow {
    std::int64_t itemId = 0;
    QPushButton* button = nullptr;
    QLabel* badge = nullptr;
    MaterialIcon* icon = nullptr;
  };
  void showCount(const MenuRow& row);
  void showCounts();

  ProviderContainer& container_;
  std::shared_ptr<WaiterClient> client_;
  WaiterMenu menu_;
  WaiterTable table_;
  std::function<void()> onUnpair_;
  WaiterOrderDraft draft_;
  bool sending_ = false;
  bool grid_ = false;
  bool closed_ = false;
  std::optional<std::int64_t> category_;
  std::vector<Subscription> holds_;
  std::vector<MenuRow> rows_;

  WaiterPhoneBar* bar_;
  QToolButton* gridToggle_;
  QLineEdit* search_;
  QHBoxLayout* chips_;
  QVBoxLayout* body_;
  QWidget* alreadyOrdered_;
  QLabel* noItems_;
  QVBoxLayout* list_;
  CardGrid* cards_;
  QWidget* bottomBar_;
  QPushButton* review_;
  QPushButton* send_;
  CircularProgressIndicator* sendingSpinner_;
};

}  // namespace morvado

// BillingScreen: the register on "/billing". It frames the mode's panels
// (grid or quick entry beside the cart, or the scan view) between a header,
// a footer and a status bar, adds scanned items from anywhere on the screen,
// binds the register's keys and loads an estimate named in the route.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "features/billing/presentation/register_mode.h"
#include "features/billing/presentation/register_shortcuts.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace morvado {

class CartView;
class ItemGrid;
class RegisterHeader;
class RegisterStatusBar;

class BillingScreen : public QWidget {
 public:
  using Navigate = std::function<void(const QString&)>;

  BillingScreen(ProviderContainer& container, std::optional<std::int64_t> quotationId, Navigate go,
                QWidget* parent = nullptr);
  ~BillingScreen() override;

  BillingMode mode() const { return mode_; }
  bool isCompact() const { return compact_; }
  // The estimate the route named, if any.
  std::optional<std::int64_t> requestedQuotation() const { return requestedQuotation_; }
  void setMode(BillingMode mode);
  // The panels of the current layout; none when the mode shows no such panel.
  ItemGrid* itemGrid() const;
  CartView* cartView() const;
  RegisterStatusBar* statusBar() const { return status_; }
  // The scan banner's text while it shows, else empty.
  QString bannerText() const;
  // Runs the routine a key press is bound to; false when it is bound to nothing that acts now.
  bool runShortcut(int key, Qt::KeyboardModifiers modifiers);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static Task<void> loadSavedMode(QPointer<BillingScreen> screen, ProviderContainer* container);
  static Task<void> scanned(QPointer<BillingScreen> screen, ProviderContainer* container, QString code);
  static Task<void> loadQuotation(QPointer<BillingScreen> screen, ProviderContainer* container, std::int64_t id);
  static Task<void> confirmClearCart(QPointer<BillingScreen> screen, ProviderContainer* container);
  static Task<void> goToTables(QPointer<BillingScreen> screen, ProviderContainer* container);
  static Task<void> quickCheckout(QPointer<BillingScreen> screen, ProviderContainer* container);
  static Task<void> promptOpenShiftIfNeeded(QPointer<BillingScreen> screen, ProviderContainer* container);

  void rebuildBody();
  // The narrow window's first tab: "Products", or "Products · Table 2" while a table is billed.
  QString firstSegmentText() const;
  void showScanResult(const QString& message, bool success);
  void returnToTablesWhenVisible();
  void run(RegisterShortcut routine);
  void openPrinter();
  RegisterShortcutState shortcutState() const;

  ProviderContainer& container_;
  Navigate go_;
  BillingMode mode_ = BillingMode::dashboard;
  bool compact_ = false;
  int compactTab_ = 0;
  bool modeChosen_ = false;  // a mode set here wins over the stored one still being read
  std::optional<std::int64_t> requestedQuotation_;
  std::optional<std::int64_t> loadedQuotation_;
  QWidget* content_;
  QVBoxLayout* column_;
  RegisterHeader* header_;
  QWidget* body_ = nullptr;
  QWidget* footer_ = nullptr;
  RegisterStatusBar* status_;
  QLabel* banner_;
  QPointer<ItemGrid> grid_;
  QPointer<CartView> cart_;
  std::vector<Subscription> bannerTimers_;
  Subscription returnTimer_;
};

}  // namespace morvado

// The register as a shop runs it, for the benchmarks of the pay press: the
// whole app in its main window at 1366 x 768, offscreen, on a fresh folder
// whose catalogue was written before the start, open on "/billing". A bill is
// its lines put into the cart, then a click on Quick pay; it is paid once the
// cart view is empty, the status bar counts the bill and shows "0 items", the
// grid's cards show the sold items' new stock, and the window has laid out and
// drawn all that. With no printer the register then offers the bill's PDF,
// which the till closes.
//
//   RegisterTill till(50000);
//   till.fill(till.cartFor(bill));   // not timed
//   till.pay();                      // the pay press until the bill is paid
#pragma once

#include "app/app_root.h"
#include "app/app_router.h"
#include "app/pos_app.h"
#include "core/database/app_database.h"
#include "core/database/batch.h"
#include "core/database/generated/categories_table.h"
#include "core/providers/core_providers.h"
#include "core/router/router.h"
#include "core/utils/run_task.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/presentation/billing_screen.h"
#include "features/billing/presentation/cart_view.h"
#include "features/billing/presentation/item_grid.h"
#include "features/billing/presentation/register_status_bar.h"
#include "features/waiter/data/waiter_mode.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace morvado::bench {

inline constexpr int kTillCategories = 25;
inline constexpr int kTillLinesPerBill = 10;
// Bills sell from the first cards of "All", which the grid shows without a search.
inline constexpr int kTillSoldItems = 200;

// The same catalogue for the register and for a floor: `count` items in 25 categories, stock enough for any run.
inline void seedTillCatalogue(AppDatabase& db, int count) {
  runTaskToCompletion(db.batch([count](Batch& batch) {
    static const CategoriesTable categories;
    static const ItemsTable items;
    for (int c = 0; c < kTillCategories; ++c) {
      batch.insert(categories, CategoriesCompanion::insert(QStringLiteral("Category %1").arg(c)));
    }
    for (int i = 0; i < count; ++i) {
      batch.insert(items, ItemsCompanion::insert(QStringLiteral("Product %1 %2").arg(i).arg(i % 7 == 0 ? "Milk" : "Rice"),
                                                 1 + i % kTillCategories, 10.0 + i % 300,
                                                 {.code = QStringLiteral("C%1").arg(i, 6, 10, QChar(u'0')),
                                                  .taxPercent = 5,
                                                  .stockQty = 1e9,
                                                  .sortOrder = i}));
    }
  }));
}

// Counts what the windows lay out and draw, to tell when they have drawn what changed.
class DrawingWatch : public QObject {
 public:
  DrawingWatch() { qApp->installEventFilter(this); }
  int seen() const { return seen_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::LayoutRequest || type == QEvent::UpdateRequest || type == QEvent::Paint) ++seen_;
    return false;
  }

 private:
  int seen_ = 0;
};

// Runs the event loop until `done`; false when it is not done within `limitMs`.
template <class Done>
bool runEventsUntil(Done done, qint64 limitMs = 60000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (timer.elapsed() > limitMs) return false;
  }
  return true;
}

class RegisterTill {
 public:
  explicit RegisterTill(int items) : paths_(AppPaths::under(folder_.path())) {
    WaiterMode::active().set(false);
    for (const QString& dir : {paths_.dataDir, paths_.documentsDir, paths_.tempDir}) QDir().mkpath(dir);
    QFile preferences(QDir(paths_.dataDir).filePath(QStringLiteral("preferences.json")));
    preferences.open(QIODevice::WriteOnly);
    preferences.write(R"({"business_type_v1": "retail", "onboarding_welcome_tour_completed": true})");
    preferences.close();
    {
      // The catalogue is there before the register starts, as in a shop that has run for a while.
      ProviderContainer seeding({appPathsProvider.overrideWithValue(paths_)});
      const std::shared_ptr<AppDatabase> db = seeding.read(appDatabaseProvider);
      seedTillCatalogue(*db, items);
      runTaskToCompletion(db->close());
    }
    root_ = std::make_unique<AppRoot>(std::vector<ProviderOverride>{appPathsProvider.overrideWithValue(paths_)});
    root_->resize(1366, 768);
    root_->show();
    if (!runEventsUntil([this] { return page() != nullptr; })) throw std::runtime_error("the register did not open");
    root_->container().read(goRouterProvider)->go(QStringLiteral("/billing"));
    if (!runEventsUntil([this] {
          screen_ = nullptr;
          // BillingScreen has no meta-object of its own: found by its name, then its type.
          for (QWidget* shown : root_->findChildren<QWidget*>(QStringLiteral("billingScreen"))) {
            if (shown->isVisible()) screen_ = dynamic_cast<BillingScreen*>(shown);
          }
          return screen_ && screen_->itemGrid() &&
                 screen_->itemGrid()->shownItems().size() >= std::size_t(kTillSoldItems);
        })) {
      throw std::runtime_error("the register's grid did not show the catalogue");
    }
    const std::vector<Item>& shown = screen_->itemGrid()->shownItems();
    sold_.assign(shown.begin(), shown.begin() + kTillSoldItems);
    for (const Item& item : sold_) stock_[item.id] = item.stockQty;
    pay_ = screen_->findChild<QAbstractButton*>(QStringLiteral("quickPayButton"));
    if (!pay_) throw std::runtime_error("the register has no Quick pay button");
    settle();
  }

  ~RegisterTill() {
    closeDialogs();
    root_.reset();
    settle();
  }

  ProviderContainer& container() { return root_->container(); }
  QWidget& window() { return *root_; }
  // The page the router shows now.
  QWidget* page() const {
    auto* app = qobject_cast<PosApp*>(root_->bootstrap()->current());
    return app && app->routerView() ? app->routerView()->currentPage() : nullptr;
  }
  BillingScreen& screen() { return *screen_; }
  const std::vector<Item>& soldItems() const { return sold_; }
  int billsPaid() const { return paid_; }

  // Ten lines of the first cards, the same for every run of the same bill number.
  std::vector<CartItem> cartFor(int bill) const {
    std::vector<CartItem> lines;
    for (int line = 0; line < kTillLinesPerBill; ++line) {
      lines.push_back({.item = sold_[std::size_t(bill * 7 + line * 13) % sold_.size()], .quantity = 1.0 + line % 3});
    }
    return lines;
  }

  // The cart holds these lines and the screen shows them.
  void fill(std::vector<CartItem> lines) {
    selling_.clear();
    for (const CartItem& line : lines) selling_[line.item.id] = stock_[line.item.id] -= line.quantity;
    const std::size_t count = lines.size();
    if (!container().notifier(billingControllerProvider)->replaceCartContents(std::move(lines), Money{})) {
      throw std::runtime_error("the cart refused the lines");
    }
    if (!runEventsUntil([this, count] { return std::size_t(screen_->cartView()->lineRows().size()) == count && pay_->isEnabled(); })) {
      throw std::runtime_error("the cart view did not show the lines");
    }
    settle();
  }

  // The pay press until the bill is paid and drawn; false when it was not within two minutes (a hang, even under
  // callgrind).
  bool pay() {
    QTest::mouseClick(pay_, Qt::LeftButton);
    const bool done = runEventsUntil([this] { return paid(); }, 120000) && drawn();
    if (done) ++paid_;
    return done;
  }

  // What follows the bill (the PDF offer, the messages) before the next one.
  void afterBill() {
    settle();
    closeDialogs();
    settle();
  }

  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

 private:
  bool paid() const {
    if (!screen_->cartView()->lineRows().empty()) return false;
    const RegisterStatusBar& status = *screen_->statusBar();
    if (status.chipText(QStringLiteral("itemsChip")) != QStringLiteral("0 items")) return false;
    if (!status.chipText(QStringLiteral("printsChip")).endsWith(QStringLiteral(" %1").arg(paid_ + 1))) return false;
    // Only the sold cards are looked at: the wait runs on the UI thread it times.
    std::size_t sold = 0;
    for (const Item& item : screen_->itemGrid()->shownItems()) {
      const auto expected = selling_.find(item.id);
      if (expected == selling_.end()) continue;
      if (item.stockQty != expected->second) return false;
      ++sold;
    }
    return sold == selling_.size();
  }

  // What the paid bill changed is laid out and drawn: a turn of the event loop lays out and draws nothing more.
  bool drawn() {
    return runEventsUntil(
        [this] {
          const int before = drawing_.seen();
          QCoreApplication::processEvents();
          return drawing_.seen() == before;
        },
        120000);
  }

  void closeDialogs() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window != root_.get() && window->isVisible()) window->close();
    }
  }

  QTemporaryDir folder_;
  AppPaths paths_;
  DrawingWatch drawing_;
  std::unique_ptr<AppRoot> root_;
  QPointer<BillingScreen> screen_;
  QAbstractButton* pay_ = nullptr;
  std::vector<Item> sold_;
  std::map<std::int64_t, double> stock_;
  std::map<std::int64_t, double> selling_;  // the stock each card of the bill shows once it is paid
  int paid_ = 0;
};

}  // namespace morvado::bench

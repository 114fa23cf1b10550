/*
 * Holds the register together: a header and status bar that stay, and between them a body and
 * footer made anew whenever the mode or the width class changes. Scans, keys, header buttons and
 * timers end in static coroutines that take a guarded pointer to the screen and check it after
 * waiting, since the screen may close meanwhile. The cart, open table and settings live in the
 * container's providers, so a rebuilt panel shows the same bill. Keys come through an
 * application-wide event filter and go through one lookup to run().
 */
#include "features/billing/presentation/billing_screen.h"

#include "core/logging/error_text.h"
#include "core/utils/clock.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/screen_snack_bars.h"
#include "core/widgets/shot_registry.h"
#include "features/billing/data/add_item_to_billing_cart.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/data/billing_register_state.h"
#include "features/billing/data/register_table_hook.h"
#include "features/billing/presentation/cart_view.h"
#include "features/billing/presentation/item_grid.h"
#include "features/billing/presentation/pay_actions_row.h"
#include "features/billing/presentation/register_dialogs.h"
#include "features/billing/presentation/register_footer.h"
#include "features/billing/presentation/register_header.h"
#include "features/billing/presentation/register_message_colors.h"
#include "features/billing/presentation/register_shortcuts_dialog.h"
#include "features/billing/presentation/register_status_bar.h"
#include "features/billing/presentation/register_table_controls.h"
#include "features/billing/presentation/shown_error_text.h"
#include "features/hardware/data/barcode_scan_service.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "features/hardware/presentation/cash_drawer_actions.h"
#include "features/billing/presentation/print_last_bill.h"
#include "features/hardware/presentation/printer_connect_sheet.h"
#include "features/hardware/presentation/scanner_listener.h"
#include "features/inventory/presentation/stock_shot_catalogue.h"
#include "features/settings/data/kot_settings.h"
#include "features/settings/data/payment_methods_notifier.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "features/settings/data/table_management_settings.h"
#include "features/shifts/data/shift_service.h"
#include "features/shifts/presentation/open_shift_dialog.h"
#include "features/staff/data/staff_settings.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace morvado {

namespace {

// Below this width in pixels the two panels share a tabbed stack: at 839 they are tabs, at 840
// they stand side by side.
constexpr int kCompactBelow = 840;
constexpr int kCartWidth = 400;
const QString kBillingLocation = QStringLiteral("/billing");

// The button is checkable, so a click toggles it before the clicked handlers run; rebuildBody's
// handlers set it back.
QPushButton* segment(const QString& name, const QString& text, bool selected, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setCheckable(true);
  button->setChecked(selected);
  button->setMinimumHeight(34);
  return button;
}

}  // namespace

// Makes the lasting parts first, because rebuildBody inserts into column_ and ends by updating
// header_ and status_. Subscriptions and background reads start once the first body stands.
BillingScreen::BillingScreen(ProviderContainer& container, std::optional<std::int64_t> quotationId, Navigate go,
                             QWidget* parent)
    : QWidget(parent), container_(container), go_(std::move(go)), requestedQuotation_(quotationId) {
  setObjectName(QStringLiteral("billingScreen"));
  setFocusPolicy(Qt::StrongFocus);
  // The register's own message area, for its buttons' messages (the KOT button's).
  ScreenSnackBars::install(this, container_.read(clockProvider));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  content_ = new QWidget;
  column_ = new QVBoxLayout(content_);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  header_ = new RegisterHeader(container_,
                               {.setMode = [this](BillingMode mode) { setMode(mode); },
                                .goToTables = [this] { run(RegisterShortcut::tables); },
                                .showShortcuts = [this] { showBillingShortcuts(this); },
                                .openPrinter = [this] { openPrinter(); }},
                               content_);
  column_->addWidget(header_);
  status_ = new RegisterStatusBar(container_, [this] { openPrinter(); }, content_);
  column_->addWidget(status_);
  // Callbacks and coroutines can outlive the screen, so they get a guarded pointer to it, and the
  // container separately so that they need not go through the screen to reach it.
  QPointer<BillingScreen> self(this);
  ProviderContainer* shared = &container_;
  outer->addWidget(new ScannerListener(
      content_, [self, shared](const QString& code) { spawn(scanned(self, shared, code)); },
      container_.read(clockProvider), this));

  // The banner is in no layout: it floats over the body and is placed by hand in showScanResult
  // and resizeEvent.
  banner_ = new QLabel(this);
  banner_->setObjectName(QStringLiteral("scanBanner"));
  banner_->setAlignment(Qt::AlignCenter);
  banner_->hide();

  // The width here is from before the screen is laid out; resizeEvent rebuilds the body if the
  // real width falls on the other side of the limit.
  compact_ = width() < kCompactBelow;
  rebuildBody();
  // Installed on the application, the filter sees keys before the focused widget does, so the
  // register's keys also work while a text field in it has the focus.
  qApp->installEventFilter(this);

  keepUntilDestroyed(this, container_.listen(tableBillSettledProvider, [this](int) { returnToTablesWhenVisible(); }));
  // The default mode shows until the stored one has been read.
  spawn(loadSavedMode(self, shared));
  // Put off to the event loop, so that the constructor has returned before a dialog can open over
  // the screen. With the screen as its context the timer does not fire once the screen is gone.
  QTimer::singleShot(0, this, [this, quotationId] {
    spawn(container_.notifier(printerStatusProvider)->ensureUsbSessionActive());
    spawn(promptOpenShiftIfNeeded(this, &container_));
    if (quotationId) spawn(loadQuotation(this, &container_, *quotationId));
  });
}

BillingScreen::~BillingScreen() { qApp->removeEventFilter(this); }

ItemGrid* BillingScreen::itemGrid() const { return grid_; }

CartView* BillingScreen::cartView() const { return cart_; }

// A banner whose screen is itself hidden is not visible either, so the text is empty then too.
QString BillingScreen::bannerText() const { return banner_->isVisible() ? banner_->text() : QString(); }

// Sets modeChosen_ first, so that a stored mode still being read cannot replace this choice. The
// new body opens on its first tab, and the choice is stored in the background without holding up
// the change.
void BillingScreen::setMode(BillingMode mode) {
  modeChosen_ = true;
  mode_ = mode;
  compactTab_ = 0;
  rebuildBody();
  // The values go in as parameters, not captures: the lambda object is gone after this statement,
  // while the coroutine may still be waiting and keeps its own copies of the parameters.
  spawn([](std::shared_ptr<Preferences> preferences, BillingMode chosen) -> Task<void> {
    co_await storeBillingMode(std::move(preferences), chosen);
  }(container_.read(preferencesProvider), mode));
}

// Leaves the screen as it is when nothing was stored, or when setMode was called while the read
// was under way.
Task<void> BillingScreen::loadSavedMode(QPointer<BillingScreen> screen, ProviderContainer* container) {
  const std::optional<BillingMode> stored = co_await loadBillingMode(container->read(preferencesProvider));
  if (!screen || !stored || screen->modeChosen_) co_return;
  screen->mode_ = *stored;
  screen->rebuildBody();
}

void BillingScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The body is rebuilt only when the limit is crossed, so ordinary resizing keeps the panels and
  // what was typed in them.
  const bool compact = width() < kCompactBelow;
  if (compact != compact_) {
    compact_ = compact;
    rebuildBody();
  }
  // Keeps the banner centred: a 200-pixel banner in a 1000-pixel window starts at 400.
  banner_->move((width() - banner_->width()) / 2, 80);
}

// Replaces the body and footer to suit mode_ and compact_. The panels are new widgets, so what was
// held only in the old ones is lost; compactTab_ carries the shown tab across a resize. It may run
// again at any width or mode change, so what it subscribes to is tied to widgets that go with the
// body.
void BillingScreen::rebuildBody() {
  // A resize may come from inside the old body's own code (a child shown lays out the window above it):
  // the old parts go once that code has returned.
  for (QWidget* old : {body_, footer_}) {
    // Both are null on the first call, and the footer is also null after the scan view.
    if (!old) continue;
    old->hide();
    // Taking the parent away also takes the widget out of the column, so the insert positions
    // further down count only the header and the status bar.
    old->setParent(nullptr);
    old->deleteLater();
  }
  body_ = new QWidget(content_);
  body_->setObjectName(QStringLiteral("registerBody"));
  auto* layout = new QVBoxLayout(body_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The second panel stays null for the scan view, which then fills the whole width and gets no
  // tabs, even in a narrow window.
  QWidget* first = nullptr;
  QWidget* second = nullptr;
  switch (mode_) {
    case BillingMode::dashboard:
      first = grid_ = new ItemGrid(container_, body_);
      second = cart_ = new CartView(container_, body_);
      break;
    case BillingMode::quickEntry:
      first = createQuickEntryView(container_, body_);
      second = cart_ = new CartView(container_, body_);
      break;
    case BillingMode::scanner:
      first = createScanModeView(container_, body_);
      break;
  }
  if (compact_ && second) {
    // The count is put in the text here because the subscription further down handles later
    // changes. With 3 pieces the tab reads "Cart (3)", with none just "Cart".
    const std::int64_t count = container_.read(billingControllerProvider).totalQuantityRounded();
    auto* segments = new QHBoxLayout;
    segments->setContentsMargins(8, 6, 8, 6);
    const QString secondName = count >= 1 ? QStringLiteral("Cart (%1)").arg(count) : QStringLiteral("Cart");
    QPushButton* one = segment(QStringLiteral("segment0"), firstSegmentText(), compactTab_ == 0, body_);
    QPushButton* two = segment(QStringLiteral("segment1"), secondName, compactTab_ == 1, body_);
    segments->addWidget(one);
    segments->addWidget(two);
    layout->addLayout(segments);
    auto* pages = new QStackedWidget(body_);
    pages->addWidget(first);
    pages->addWidget(second);
    // The page is set before the change signal is connected; the segments were already created
    // with the matching one checked.
    pages->setCurrentIndex(compactTab_);
    layout->addWidget(pages, 1);
    // The segments follow the stack, also when something else (the tour) shows the cart.
    connect(pages, &QStackedWidget::currentChanged, this, [this, one, two](int tab) {
      compactTab_ = tab;
      one->setChecked(tab == 0);
      two->setChecked(tab == 1);
    });
    connect(one, &QPushButton::clicked, pages, [pages, one] {
      one->setChecked(true);  // a press on the segment shown toggled it off
      pages->setCurrentIndex(0);
    });
    connect(two, &QPushButton::clicked, pages, [pages, two] {
      two->setChecked(true);
      pages->setCurrentIndex(1);
    });
    // The cart's tab names the open table in its header; this one names it on its own tab.
    keepUntilDestroyed(one, container_.read(registerTableHookProvider).onSelectedTableChanged([this, one] {
                         one->setText(firstSegmentText());
                       }));
    // Bound to the button, not the screen, so the subscription ends when this body is destroyed
    // and does not write to a deleted segment.
    keepUntilDestroyed(two, container_.listen(billingControllerProvider, [two](const BillingState& cart) {
                         const std::int64_t n = cart.totalQuantityRounded();
                         two->setText(n >= 1 ? QStringLiteral("Cart (%1)").arg(n) : QStringLiteral("Cart"));
                       }));
  } else {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(first, 1);
    if (second) {
      second->setFixedWidth(kCartWidth);
      row->addWidget(second);
    }
    layout->addLayout(row, 1);
  }
  // The old panels live on until the event loop deletes them, so their guarded pointers are not
  // null yet. Clearing them here keeps itemGrid() and cartView() from returning a panel of the
  // former mode.
  if (mode_ != BillingMode::dashboard) grid_ = nullptr;
  if (mode_ == BillingMode::scanner) cart_ = nullptr;
  // The header is at 0 and the status bar at 1, so the body goes in between. The footer then goes
  // in at 2, and the order becomes header, body, footer, status bar.
  column_->insertWidget(1, body_, 1);
  footer_ = mode_ == BillingMode::scanner ? nullptr : new RegisterFooter(container_, compact_, content_);
  if (footer_) column_->insertWidget(2, footer_);
  header_->show(mode_, compact_);
  // Header and status bar are kept across rebuilds and have to be told the new mode and width
  // class.
  status_->show(mode_, compact_);
  // The focus may have been in the old body. The screen takes it unless one of its children still
  // has it, so that key presses keep arriving inside the register.
  if (!QApplication::focusWidget() || !isAncestorOf(QApplication::focusWidget())) setFocus();
}

QString BillingScreen::firstSegmentText() const {
  const QString name = mode_ == BillingMode::dashboard ? QStringLiteral("Products") : QStringLiteral("Quick entry");
  const std::optional<RegisterTable> table = container_.read(registerTableHookProvider).selectedTable();
  return table ? name + QStringLiteral(" · ") + table->name : name;
}

// Shows one message over the body, green for success and red for failure, and hides it after two
// seconds. A new message replaces the text of one still showing.
void BillingScreen::showScanResult(const QString& message, bool success) {
  banner_->setText(message);
  banner_->setStyleSheet(QStringLiteral("background: %1; color: white; font-weight: 700; border-radius: 12px;"
                                        " padding: 10px 18px;")
                             .arg((success ? kRegisterGreen : kRegisterRed).name()));
  // The size must follow the new text before the move, which centres the banner by its width.
  banner_->adjustSize();
  banner_->move((width() - banner_->width()) / 2, 80);
  banner_->show();
  banner_->raise();
  // Each message has its own timer; an earlier one also hides a later message.
  QPointer<BillingScreen> self(this);
  bannerTimers_.push_back(container_.read(clockProvider)->singleShot(std::chrono::seconds(2), [self] {
    if (self) self->banner_->hide();
  }));
}

// Turns a scanned code into a cart line: the local items are tried first, and only a code unknown
// there goes through the wider resolve step, which may put prompts on the screen. The screen is
// checked after each wait before it is used again. Errors from any step end as a red banner
// instead of leaving the coroutine.
Task<void> BillingScreen::scanned(QPointer<BillingScreen> screen, ProviderContainer* container, QString code) {
  try {
    std::optional<Item> item = co_await BarcodeScanService::findLocalItem(container->read(appDatabaseProvider), code);
    if (!screen) co_return;
    if (!item) {
      // The message is kept for codes that look like barcodes; resolve runs for other codes as
      // well.
      if (looksLikeBarcode(code)) screen->showScanResult(QStringLiteral("Looking up product…"), true);
      const BarcodeResolveResult result = co_await BarcodeScanService::resolve(
          code, screen.data(), container, registerOffImportPrompt(screen, *container));
      if (!screen) co_return;
      if (const auto* found = std::get_if<BarcodeResolveFound>(&result)) {
        item = found->item;
      } else if (std::holds_alternative<BarcodeResolveNotFound>(result)) {
        // The code is shown trimmed, while the lookups got it as it was scanned.
        screen->showScanResult(QStringLiteral("✗ Item not found: ") + code.trimmed(), false);
        co_return;
      } else {
        // Outcomes other than found and not found end here without a banner.
        co_return;
      }
    }
    co_await addItemToBillingCart(registerAddItemPrompts(screen, *container), container, *item);
    // By now the item has gone through the add step; a screen closed in the meantime misses only
    // the message.
    if (screen) screen->showScanResult(QStringLiteral("✓ ") + item->name + QStringLiteral(" added"), true);
  } catch (...) {
    if (screen) screen->showScanResult(shownErrorText(errorText(std::current_exception())), false);
  }
}

// Loads an estimate into the cart once per screen. The id is remembered only after it loaded, so a
// repeat of a loaded one is ignored while a failed one may be tried again.
Task<void> BillingScreen::loadQuotation(QPointer<BillingScreen> screen, ProviderContainer* container, std::int64_t id) {
  if (!screen || screen->loadedQuotation_ == id) co_return;
  bool loaded = false;
  try {
    loaded = co_await container->notifier(billingControllerProvider)->loadQuotationIntoCart(id);
  } catch (...) {
    // An exception counts as not loaded and leads to the same message as a plain false.
    loaded = false;
  }
  if (!screen) co_return;
  if (loaded) {
    screen->loadedQuotation_ = id;
  } else {
    showAppSnackBar(QStringLiteral("Could not load that estimate (missing items or already sold)."),
                    kRegisterRed, std::chrono::seconds(4));
  }
  // Success and failure both lead to the plain billing path, which drops the estimate from the
  // location.
  screen->go_(kBillingLocation);
}

// Goes to the tables once the register is in view with no modal dialog open, and otherwise looks
// again every 400 milliseconds. The setting is read on each round, so turning it off ends the
// waiting.
void BillingScreen::returnToTablesWhenVisible() {
  if (!container_.read(returnToTablesAfterBillProvider)) return;
  if (isVisible() && !QApplication::activeModalWidget()) {
    go_(container_.read(registerTableControlsProvider).tablesLocation());
    return;
  }
  QPointer<BillingScreen> self(this);
  // The member keeps the pending wait alive; the guarded pointer covers a screen destroyed before
  // the time is up.
  returnTimer_ = container_.read(clockProvider)->singleShot(std::chrono::milliseconds(400), [self] {
    if (self) self->returnToTablesWhenVisible();
  });
}

// Returning false lets an event go on to its widget, true ends it here. Only keys for the visible
// screen and its children are looked up, and of those only bound ones are taken.
bool BillingScreen::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  auto* target = qobject_cast<QWidget*>(watched);
  // isAncestorOf does not reach into other windows, so keys typed in a dialog opened from the
  // register stay with the dialog.
  if (!target || (target != this && !isAncestorOf(target)) || !isVisible()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const std::optional<RegisterShortcut> routine =
      resolveRegisterShortcut(key->key(), key->modifiers(), mode_, shortcutState());
  if (!routine) return false;
  // Qt sends this event ahead of the key press to ask who wants the key. Accepting it brings the
  // press itself, which comes through this filter next and runs the routine; running it here as
  // well would do it twice.
  if (event->type() == QEvent::ShortcutOverride) {
    event->accept();  // the register's key, not a text field's
    return true;
  }
  run(*routine);
  return true;
}

// The same lookup as in eventFilter, but with no event and no check that the screen is visible.
// The result tells that a routine was started, not that it has finished.
bool BillingScreen::runShortcut(int key, Qt::KeyboardModifiers modifiers) {
  const std::optional<RegisterShortcut> routine = resolveRegisterShortcut(key, modifiers, mode_, shortcutState());
  if (routine) run(*routine);
  return routine.has_value();
}

// Collected anew for each key, so that the lookup judges the cart, table and settings of that
// moment.
RegisterShortcutState BillingScreen::shortcutState() const {
  const BillingState& cart = container_.read(billingControllerProvider);
  return {.tableManagementVisible = container_.read(tableManagementVisibleProvider),
          .kotEnabled = container_.read(kotEnabledProvider),
          .cartHasLines = !cart.items.empty(),
          .tableSelected = container_.read(registerTableHookProvider).selectedTable().has_value(),
          .amountDue = cart.total(),
          .saving = container_.notifier(billingControllerProvider)->changesRefused()};
}

// Starts the routine and returns without waiting for it. Keys and the header's tables button meet
// here, so both follow the same path.
void BillingScreen::run(RegisterShortcut routine) {
  switch (routine) {
    case RegisterShortcut::help:
      showBillingShortcuts(this);
      break;
    case RegisterShortcut::tables:
      spawn(goToTables(this, &container_));
      break;
    case RegisterShortcut::search:
      // Search needs the grid, so another mode is left first. setMode replaces the body and stores
      // the dashboard as the chosen mode.
      if (mode_ != BillingMode::dashboard) setMode(BillingMode::dashboard);
      // The focus is set one event loop turn later, after the key press and any rebuild are done.
      // The grid is checked then, since the mode may have changed again.
      QTimer::singleShot(0, this, [this] {
        if (grid_) grid_->searchField()->setFocus();
      });
      break;
    case RegisterShortcut::quickPay:
      // The payment method is read now, at the key press, and handed over as a value, so a later
      // change in the register does not alter this payment.
      spawn([](QPointer<BillingScreen> screen, ProviderContainer* container, QString method) -> Task<void> {
        if (screen) co_await performBillingQuickPay(screen, *container, std::move(method));
      }(this, &container_, shownPayMethod(container_)));
      break;
    case RegisterShortcut::quickCheckout:
      spawn(quickCheckout(this, &container_));
      break;
    case RegisterShortcut::fullCheckout:
      spawn([](QPointer<BillingScreen> screen, ProviderContainer* container) -> Task<void> {
        if (screen) co_await openCheckoutPage(screen, *container);
      }(this, &container_));
      break;
    case RegisterShortcut::clearCart:
      spawn(confirmClearCart(this, &container_));
      break;
    case RegisterShortcut::openCashDrawer:
      spawn(openCashDrawer(this, &container_));
      break;
    case RegisterShortcut::sendKot:
      spawn(container_.read(registerTableControlsProvider).sendCartKot(this));
      break;
    case RegisterShortcut::reprintLastBill:
      spawn([](QPointer<BillingScreen> screen, ProviderContainer* container) -> Task<void> {
        if (screen) co_await printLastBill(screen, *container);
      }(this, &container_));
      break;
    case RegisterShortcut::printTableBill:
      // Without an open table the key does nothing.
      if (const std::optional<RegisterTable> table = container_.read(registerTableHookProvider).selectedTable()) {
        spawn(container_.read(registerTableControlsProvider).printTableBill(this, table->id));
      }
      break;
  }
}

// Stores the table's order before leaving, because the floor shows what is stored. If storing
// fails, the navigation is skipped and the message explains why the register stays.
Task<void> BillingScreen::goToTables(QPointer<BillingScreen> screen, ProviderContainer* container) {
  if (!container->read(tableManagementVisibleProvider)) co_return;
  try {
    // The floor shows the open table as it is on the register.
    co_await container->read(registerTableHookProvider).storeTableOrder();
  } catch (...) {
    // The cart was not stored: it stays in view rather than look lost from the floor.
    showAppSnackBar(shownErrorText(errorText(std::current_exception())), kRegisterOrange);
    co_return;
  }
  if (screen) screen->go_(container->read(registerTableControlsProvider).tablesLocation());
}

// Pays at once when the shop's setting and its payment methods yield a method, and otherwise opens
// the checkout page. A total of zero or less ends it before either.
Task<void> BillingScreen::quickCheckout(QPointer<BillingScreen> screen, ProviderContainer* container) {
  if (!screen || container->read(billingControllerProvider).total() <= Money()) co_return;
  // Payment methods not yet available count as an empty list.
  const std::optional<QString> method =
      quickCheckoutMethod(container->read(shopProfileProvider).quickCheckoutMode,
                          container->read(paymentMethodsProvider).valueOr({}));
  if (method) {
    co_await performBillingQuickPay(screen, *container, *method);
  } else {
    co_await openCheckoutPage(screen, *container);
  }
}

// Offers the opening of a shift soon after the screen appears. Screen and setting are checked
// after the delay, so a register left within 300 milliseconds asks nothing, and an already open
// shift ends it too.
Task<void> BillingScreen::promptOpenShiftIfNeeded(QPointer<BillingScreen> screen, ProviderContainer* container) {
  const std::shared_ptr<Clock> clock = container->read(clockProvider);
  co_await clock->delay(std::chrono::milliseconds(300));
  if (!screen || !container->read(shiftManagementEnabledProvider)) co_return;
  Task<std::optional<Shift>> asking = container->read(shiftServiceProvider)->openShift();
  const std::optional<Shift> open = co_await std::move(asking);
  // Checked again because the query was another wait, and the dialog needs the screen as its
  // parent.
  if (open || !screen) co_return;
  Task<std::optional<std::int64_t>> opening = showOpenShiftDialog(screen.data(), container);
  co_await std::move(opening);
}

// Asks before removing lines. What "clear" means depends on the table: without one the cart is
// emptied, with one the cart goes back to the table's saved order.
Task<void> BillingScreen::confirmClearCart(QPointer<BillingScreen> screen, ProviderContainer* container) {
  if (!screen || container->read(billingControllerProvider).items.empty()) co_return;
  // The table is read once, so the question's wording and the action after it are about the same
  // table, even if another is picked while the dialog is open.
  const std::optional<RegisterTable> table = container->read(registerTableHookProvider).selectedTable();
  const QString text = table ? QStringLiteral("Items not yet saved to ") + table->name +
                                   QStringLiteral(" are removed. The saved table order is kept.")
                             : QStringLiteral("All items in the cart are removed.");
  const bool confirmed = co_await askToConfirm(screen, {.objectName = QStringLiteral("clearCartConfirm"),
                                                        .title = QStringLiteral("Clear the cart?"),
                                                        .text = text,
                                                        .confirm = QStringLiteral("Clear")});
  // A screen closed during the question counts as no.
  if (!screen || !confirmed) co_return;
  if (!table) {
    container->notifier(billingControllerProvider)->clearCart();
    co_return;
  }
  // The table's order as it was saved comes back; only what was added since goes.
  co_await container->read(registerTableControlsProvider).restoreSavedOrder(screen.data(), table->id);
}

void BillingScreen::openPrinter() {
  spawn(showPrinterConnectSheet(this, container_, [this] { go_(QStringLiteral("/settings/printer")); }));
}

namespace {

// The shot's catalogue, with a few lines in the cart.
Task<void> settleRegisterShot(QPointer<BillingScreen> screen, ProviderContainer* container) {
  // The catalogue comes first: the items put in the cart are read from the database it fills.
  co_await seedStockShotCatalogue(*container);
  std::shared_ptr<AppDatabase> db = container->read(appDatabaseProvider);
  // Three items at most; with fewer in the database the cart simply gets fewer lines.
  const std::vector<Item> items = co_await db->select(db->items()).limit(3).get();
  for (const Item& item : items) container->notifier(billingControllerProvider)->addItem(item);
  co_await untilShown(*container, [screen] {
    // A gone screen or a mode without a grid counts as shown at once; otherwise the wait lasts
    // until the grid has items.
    return !screen || !screen->itemGrid() || !screen->itemGrid()->shownItems().empty();
  });
}

// Navigation does nothing in a shot. Going through setMode marks the mode as chosen, so the stored
// mode, whose read began in the constructor, cannot replace the one the shot is for.
ShotRegistry::Factory registerShot(BillingMode mode) {
  return [mode](ProviderContainer& container, const ShotOptions&) {
    auto* screen = new BillingScreen(container, std::nullopt, [](const QString&) {});
    screen->setMode(mode);
    return ShotSubject{screen, [screen = QPointer(screen), &container] { return settleRegisterShot(screen, &container); }};
  };
}

const ShotRegistration kRegisterGridShot{"register-grid", registerShot(BillingMode::dashboard)};
const ShotRegistration kRegisterQuickShot{"register-quick", registerShot(BillingMode::quickEntry)};
const ShotRegistration kRegisterScanShot{"register-scan", registerShot(BillingMode::scanner)};

}  // namespace

}  // namespace morvado

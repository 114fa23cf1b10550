/*
 * Shows the open kitchen tickets as a grid of cards under a row of filter chips, or an empty view
 * when no card is left. Everything visible is derived in refresh(), which runs on a new ticket
 * list, a theme change, a timer tick and a chip press. A press on a card does not alter the card:
 * it starts a status change in the service, and the screen follows once the watched ticket list
 * changes. Work that awaits the service is spawned apart from the widgets, so it holds no bare
 * pointer to them.
 */
#include "features/kitchen/presentation/kitchen_screen.h"

#include "core/logging/app_log.h"
#include "core/utils/clock.h"
#include "core/widgets/app_snack_bar.h"
#include "core/router/pushed_page.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_mode_notifier.h"
#include "core/widgets/theme_roles.h"
#include "features/kitchen/data/kitchen_service.h"
#include "core/widgets/card_grid.h"
#include "features/kitchen/presentation/filter_chip.h"
#include "features/kitchen/presentation/kitchen_ticket_card.h"
#include "features/kitchen/presentation/restaurant_shot_fixture.h"
#include "core/widgets/wrap_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace morvado {

namespace {

// The waiting minutes are fixed text in a card, so without this tick they would stand still until
// the next ticket or theme change.
constexpr auto kKitchenRepaint = std::chrono::seconds(30);

// The shot is ready once there are as many cards as seeded tickets, which works because a new
// screen has no filter. A screen already destroyed counts as settled, so the wait cannot hang on
// it.
const ShotRegistration kKitchenShot{"kitchen-display", [](ProviderContainer& container, const ShotOptions&) {
                                      auto* screen = new KitchenScreen(container, [] {});
                                      return ShotSubject{screen, [screen = QPointer(screen), &container] {
                                                           return settleRestaurantShot(
                                                               container, [screen](const RestaurantShotSeed& seed) {
                                                                 return !screen ||
                                                                        screen->cards().size() == seed.tickets.size();
                                                               });
                                                         }};
                                    }};

// Takes the id and status by value and no widget, because the screen or the pressed card may be
// gone before the service answers. The exception ends here: a spawned task has no caller to hand
// it to.
Task<void> changeKitchenStatus(ProviderContainer* container, std::int64_t ticketId, KitchenStatus status) {
  try {
    co_await container->read(kitchenServiceProvider)->setStatus(ticketId, status);
  } catch (...) {
    // The card stays as it was; the kitchen presses again.
    AppLog::w(QStringLiteral("Kitchen status not changed"), std::current_exception());
  }
}

QWidget* kitchenEmptyView(QWidget* parent) {
  auto* view = new QWidget(parent);
  auto* column = new QVBoxLayout(view);
  column->addStretch();
  column->addWidget(new MaterialIcon(QStringLiteral("soup_kitchen"), 64, IconStyle::outlined, view), 0,
                    Qt::AlignHCenter);
  auto* text = new QLabel(QStringLiteral("No orders waiting"), view);
  text->setObjectName(QStringLiteral("kitchenEmpty"));
  text->setAlignment(Qt::AlignCenter);
  setTextStyle(text, TextStyle::titleMedium);
  column->addWidget(text);
  column->addStretch();
  return view;
}

}  // namespace

// The order matters at the end: refresh() uses the chips, the grid, the scroll area and the empty
// view, so the listeners, the timer and the first refresh come after all of them are built.
KitchenScreen::KitchenScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("kitchenScreen"));
  // Its bar has the back arrow: the pushed page adds none of its own.
  setProperty(PushedPage::kOwnBackControl, true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new QWidget(this);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 10, 8, 10);
  auto* backButton = new QToolButton(bar);
  backButton->setObjectName(QStringLiteral("kitchenBack"));
  backButton->setAutoRaise(true);
  backButton->setToolTip(QStringLiteral("Back"));
  backButton->setIcon(materialIcon(QStringLiteral("arrow_back"), 22, IconStyle::outlined, palette().color(QPalette::WindowText)));
  auto* title = new QLabel(QStringLiteral("Kitchen display"), bar);
  title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
  recall_ = new QPushButton(QStringLiteral("Recall"), bar);
  recall_->setObjectName(QStringLiteral("kitchenRecall"));
  recall_->setAutoDefault(false);
  recall_->setIcon(materialIcon(QStringLiteral("undo"), 18, IconStyle::outlined, palette().color(QPalette::ButtonText)));
  setButtonKind(recall_, ButtonKind::text);
  recall_->setStyleSheet(QStringLiteral("padding: 6px 10px;"));
  barRow->addWidget(backButton);
  barRow->addWidget(title, 1);
  barRow->addWidget(recall_);
  column->addWidget(bar);
  connect(backButton, &QToolButton::clicked, this, std::move(back));
  connect(recall_, &QPushButton::clicked, this, [this] { spawn(recallLast(this, &container_)); });

  auto* chipRow = new WrapRow(8, this);
  // The status without a value stands for "All". Served has no chip.
  for (const std::optional<KitchenStatus>& status :
       {std::optional<KitchenStatus>(), std::optional(KitchenStatus::newTicket),
        std::optional(KitchenStatus::preparing), std::optional(KitchenStatus::ready)}) {
    auto* chip = new FilterChip(status ? std::optional(QColor::fromRgba(kitchenStatusColor(*status))) : std::nullopt);
    chip->setObjectName(QStringLiteral("kitchenFilterChip"));
    chipRow->addWidget(chip);
    chips_.emplace_back(status, chip);
    connect(chip, &QPushButton::clicked, this, [this, status] {
      // Pressing the active stage again goes back to "All": with Ready filtered, a second press on
      // Ready sets nullopt. Pressing "All" gives nullopt whatever was set. The refresh then sets
      // the checked marks anew, so a chip the click itself unchecked is put right.
      filter_ = status && filter_ == status ? std::nullopt : status;
      refresh();
    });
  }
  auto* chipMargins = new QVBoxLayout;
  chipMargins->setContentsMargins(16, 0, 16, 0);
  chipMargins->addWidget(chipRow);
  column->addLayout(chipMargins);

  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  grid_ = new CardGrid({.maxTileWidth = 300, .aspect = 0.78, .spacing = 12, .margin = 16}, scroll_);
  scroll_->setWidget(grid_);
  column->addWidget(scroll_, 1);
  // Shares the place of the scroll area with the same stretch; refresh() shows exactly one of the
  // two.
  empty_ = kitchenEmptyView(this);
  column->addWidget(empty_, 1);

  auto refreshed = [this](const auto&) { refresh(); };
  // The theme is listened to as well because a card takes its colours when it is built and cannot
  // change them later.
  keepUntilDestroyed(this, container_.listen(kitchenTicketsProvider, refreshed));
  keepUntilDestroyed(this, container_.listen(themeModeProvider, refreshed));
  repaint_ = container_.read(clockProvider)->periodic(kKitchenRepaint, [this] { refresh(); });
  refresh();
}

// Two empty optionals compare equal, so nullopt finds the "All" chip. Null for served, which has
// none.
FilterChip* KitchenScreen::filterChip(std::optional<KitchenStatus> status) const {
  for (const auto& [filter, chip] : chips_) {
    if (filter == status) return chip;
  }
  return nullptr;
}

// The cast is unchecked and holds only because refresh() puts nothing but KitchenTicketCard into
// the grid. Under a filter this is the filtered set, not every ticket.
std::vector<KitchenTicketCard*> KitchenScreen::cards() const {
  std::vector<KitchenTicketCard*> shown;
  for (QWidget* card : grid_->cards()) shown.push_back(static_cast<KitchenTicketCard*>(card));
  return shown;
}

// Asks relative to the screen, so the answer is right even while the screen itself has not been
// shown.
bool KitchenScreen::showsEmpty() const { return empty_->isVisibleTo(this); }

// Rebuilds all cards instead of updating them, so a card pointer taken from cards() should not be
// kept across a refresh.
void KitchenScreen::refresh() {
  // Static so the reference below stays good when there is no ticket list to read; the chips then
  // count 0 and the empty view shows.
  static const std::vector<KitchenTicket> none;
  const std::vector<KitchenTicket>& tickets = container_.read(kitchenTicketsProvider).valueOr(none);
  for (const auto& [status, chip] : chips_) {
    if (!status) {
      chip->setText(QStringLiteral("All (%1)").arg(tickets.size()));
    } else {
      // Counts run over all tickets, not the filtered ones. With 3 new and 2 ready tickets and
      // Ready chosen, the chips read "All (5)", New 3, Preparing 0 and Ready 2, above two cards.
      const auto count = std::count_if(tickets.begin(), tickets.end(),
                                       [&](const KitchenTicket& ticket) { return ticket.status() == *status; });
      chip->setText(QStringLiteral("%1 (%2)").arg(kitchenStatusLabel(*status)).arg(count));
    }
    // Exactly one chip ends up checked, since filter_ takes its values only from the chips.
    chip->setChecked(status == filter_);
  }
  const bool dark = container_.read(themeModeProvider);
  // Read once, so all cards of one refresh measure their waiting time from the same moment.
  const QDateTime now = container_.read(clockProvider)->now();
  ProviderContainer* container = &container_;
  std::vector<QWidget*> cards;
  for (const KitchenTicket& ticket : tickets) {
    if (filter_ && ticket.status() != *filter_) continue;
    const std::int64_t id = ticket.row().id;
    // The next stage is settled now, from the status the card shows. A press therefore does what
    // its button said, even if the ticket has moved on meanwhile. Id and stage are copied into the
    // callbacks because the ticket list may be replaced before the press.
    const KitchenStatus next = nextKitchenStatus(ticket.status());
    cards.push_back(new KitchenTicketCard(
        ticket, dark, now, [container, id, next] { spawn(changeKitchenStatus(container, id, next)); },
        [container, id] { spawn(changeKitchenStatus(container, id, KitchenStatus::served)); }));
  }
  // Must be read before the vector is moved into the grid.
  const bool empty = cards.empty();
  grid_->setCards(std::move(cards));
  scroll_->setVisible(!empty);
  empty_->setVisible(empty);
}

// Static, with a QPointer instead of `this`: the user may leave the display while the recall is
// awaited. The recall still runs to its end, but its message is dropped. The container must
// outlive the task.
Task<void> KitchenScreen::recallLast(QPointer<KitchenScreen> screen, ProviderContainer* container) {
  bool recalled = false;
  try {
    recalled = co_await container->read(kitchenServiceProvider)->recallLast();
  } catch (...) {
    recalled = false;
  }
  if (!screen) co_return;
  showAppSnackBar(recalled ? QStringLiteral("Last served ticket brought back") : QStringLiteral("Nothing to bring back"),
                  QColor(0x32, 0x32, 0x32));
}

}  // namespace morvado

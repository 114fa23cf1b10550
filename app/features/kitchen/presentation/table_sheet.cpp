/*
 * Shows one table's state and actions, and builds its whole content anew when the overviews, the
 * KOT setting or the theme change. rebuild() reads the providers and fills a new content widget
 * from top to bottom, with the helpers adding the actions, order lines and kitchen tickets. Taking
 * an order and paying ask the owner to close the sheet and then call back. The other buttons spawn
 * tasks on the container while the sheet stays, and a change in the overviews brings the new state
 * back through rebuild().
 */
#include "features/kitchen/presentation/table_sheet.h"

#include "core/l10n/currency_notifier.h"
#include "core/utils/clock.h"
#include "core/utils/subscription.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_mode_notifier.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/data/held_cart_codec.h"
#include "features/kitchen/data/kitchen_texts.h"
#include "features/kitchen/data/table_overviews_provider.h"
#include "features/kitchen/presentation/label_texts.h"
#include "features/kitchen/presentation/print_table_bill.h"
#include "features/kitchen/presentation/restaurant_shot_fixture.h"
#include "features/kitchen/presentation/send_table_kot.h"
#include "features/kitchen/presentation/table_order_actions.h"
#include "core/widgets/wrap_row.h"
#include "features/settings/data/kot_settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace morvado {

namespace {

// Registered during static initialisation. The sheet gets no callbacks, and the second function
// holds it through a QPointer, so it sees null if the sheet is gone. The container is held by
// reference and must outlive the shot.
const ShotRegistration kTableSheetShot{"table-sheet", [](ProviderContainer& container, const ShotOptions&) {
                                         auto* sheet = new TableSheet(container, QStringLiteral("t1"), {});
                                         return ShotSubject{sheet, [sheet = QPointer<QWidget>(sheet), &container] {
                                                              return settleRestaurantTables(container, sheet);
                                                            }};
                                       }};

constexpr int kActionWidth = 150;
constexpr int kActionHeight = 44;
constexpr QRgb kSheetGreen = 0xFF38A169;
constexpr QRgb kSheetRed = 0xFFE53E3E;

// A colour applies to both icon and text: kSheetGreen adds "color: #38a169;" to the style. Without
// one, the icon takes the parent's button text colour and the style names no colour.
QPushButton* sheetAction(const QString& icon, const QString& label, std::optional<QRgb> colour, QWidget* parent) {
  auto* button = new QPushButton(label, parent);
  // The same name on each of these buttons is what action() and actionLabels() search for.
  button->setObjectName(QStringLiteral("tableSheetAction"));
  button->setAutoDefault(false);
  const QColor ink = colour ? QColor::fromRgba(*colour) : parent->palette().color(QPalette::ButtonText);
  button->setIcon(materialIcon(icon, 18, IconStyle::outlined, ink));
  button->setMinimumSize(kActionWidth, kActionHeight);
  button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid palette(mid); border-radius: 8px; "
                                       "padding: 4px 10px; text-align: left; %1 }")
                            .arg(colour ? QStringLiteral("color: %1;").arg(ink.name()) : QString()));
  return button;
}

// An add-on ticket made at 14:05 without a staff name reads "02:05 PM · add-on". The C locale
// keeps the AM and PM texts the same whatever the system language.
QString ticketDetail(const KotTicket& ticket) {
  QStringList parts{QLocale::c().toString(ticket.createdAt.time(), QStringLiteral("hh:mm AP"))};
  if (ticket.isAddOn) parts << QStringLiteral("add-on");
  // A negative quantity marks cancelled items. It is found in the raw text, so this relies on the
  // JSON having no space after the colon.
  if (ticket.itemsJson.contains(QStringLiteral("\"qty\":-"))) parts << QStringLiteral("cancelled items");
  if (ticket.staffName) parts << *ticket.staffName;
  return parts.join(QStringLiteral(" · "));
}

// The label as a person reads it: "&&" is how a button shows one "&".
QString shownLabel(const QPushButton* button) { return button->text().replace(QStringLiteral("&&"), QStringLiteral("&")); }

// A ticket whose items cannot be read gives no lines, so one bad ticket does not stop the sheet
// from being built. Other exceptions pass through.
std::vector<CartItem> ticketLines(const KotTicket& ticket) {
  try {
    return HeldCartCodec::decode(ticket.itemsJson);
  } catch (const HeldCartReadError&) {
    return {};
  }
}

}  // namespace

TableSheet::TableSheet(ProviderContainer& container, QString tableId, TableSheetActions actions, QWidget* parent)
    : QWidget(parent), container_(container), tableId_(std::move(tableId)), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("tableSheet"));
  auto* column = new QVBoxLayout(this);
  // The margins belong to the content widget that rebuild() makes.
  column->setContentsMargins(0, 0, 0, 0);
  // The new value is ignored because rebuild() reads the providers itself.
  auto refreshed = [this](const auto&) { rebuild(); };
  // The callbacks use this, so each subscription has to end with the sheet.
  keepUntilDestroyed(this, container_.listen(tableOverviewsProvider, refreshed));
  keepUntilDestroyed(this, container_.listen(kotEnabledProvider, refreshed));
  keepUntilDestroyed(this, container_.listen(themeModeProvider, refreshed));
  // Fills the sheet at once rather than at the first change.
  rebuild();
}

// Compares the label as shown, so "Bill & pay" finds the button created with a doubled ampersand.
// Gives null when the current state has no such button.
QPushButton* TableSheet::action(const QString& label) const {
  for (QPushButton* button : findChildren<QPushButton*>(QStringLiteral("tableSheetAction"))) {
    if (shownLabel(button) == label) return button;
  }
  return nullptr;
}

QStringList TableSheet::actionLabels() const {
  QStringList labels;
  for (QPushButton* button : findChildren<QPushButton*>(QStringLiteral("tableSheetAction"))) {
    labels << shownLabel(button);
  }
  return labels;
}

QStringList TableSheet::shownTexts() const {
  return labelTexts(this);
}

void TableSheet::rebuild() {
  // Deleted at once, not with deleteLater(), so that a search for buttons cannot find old and new
  // ones together. Deletion also takes the widget out of the layout. Pointers to anything inside
  // the content are invalid after this.
  delete content_;
  content_ = new QWidget(this);
  layout()->addWidget(content_);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(20, 8, 20, 20);
  column->setSpacing(10);
  const std::vector<TableOverview>& overviews = container_.read(tableOverviewsProvider);
  const std::optional<TableOverview> overview = overviewOf(overviews, tableId_);
  // A table missing from the overviews leaves a blank area 120 pixels high. The sheet keeps
  // listening, so it fills in if the table appears later.
  if (!overview) {
    content_->setMinimumHeight(120);
    return;
  }
  const bool dark = container_.read(themeModeProvider);
  const CurrencyFormatter money = container_.read(currencyFormatterProvider);
  const QColor stage = QColor::fromRgba(stageColor(overview->stage(), dark));

  auto* header = new QHBoxLayout;
  auto* name = new ElidedLabel(overview->displayName(), content_);
  name->setObjectName(QStringLiteral("tableSheetName"));
  setTextStyle(name, TextStyle::titleLarge);
  auto* chip = new QLabel(tableStageLabel(overview->stage()), content_);
  chip->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 10px; padding: 3px 10px; "
                                     "font-weight: 700;")
                          .arg(stage.name()));
  header->addWidget(name, 1);
  header->addWidget(chip);
  if (overview->hasOrder()) {
    auto* total = new QLabel(money.format(overview->runningTotal().rupees(), true), content_);
    total->setObjectName(QStringLiteral("tableSheetTotal"));
    total->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 800;"));
    header->addWidget(total);
  }
  column->addLayout(header);

  if (overview->hasOrder()) {
    // The time is worked out once per rebuild and does not advance in between. Seats and bill
    // number are added only when known: 4 seats and bill 27 end the line with "4 seats · Bill
    // #27".
    QStringList parts{QStringLiteral("Running ") +
                      runningSinceText(overview->since(), container_.read(clockProvider)->now())};
    if (overview->table.seats) parts << QStringLiteral("%1 seats").arg(*overview->table.seats);
    if (overview->reservedBillNumber()) parts << QStringLiteral("Bill #%1").arg(*overview->reservedBillNumber());
    auto* info = new ElidedLabel(parts.join(QStringLiteral(" · ")), content_);
    setTextStyle(info, TextStyle::bodySmall);
    column->addWidget(info);
  }
  addActions(column, *overview, overviews);
  addOrder(column, *overview);
  addTickets(column, *overview);
  const std::vector<CartItem> unsent = overview->unsent();
  // Lines count as unsent only where KOTs are in use, so with the setting off this note stays
  // away.
  if (container_.read(kotEnabledProvider) && !unsent.empty()) {
    auto* pending = new QLabel(QStringLiteral("Not sent yet: ") + kotSummaryText(unsent), content_);
    pending->setObjectName(QStringLiteral("tableSheetUnsent"));
    pending->setWordWrap(true);
    pending->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kSheetRed).name()));
    column->addWidget(pending);
  }
  // Takes up the spare height so the sections stay together at the top.
  column->addStretch();
}

// The buttons follow from the order, the KOT setting and the host. A free, unmerged table without
// open KOTs gets "Take order" and "Merge table". With KOTs on, an order with two unsent lines and
// an open ticket gets eight, from "Open / add order" and "Print KOT (2)" to "Cancel order".
void TableSheet::addActions(QVBoxLayout* column, const TableOverview& overview,
                            const std::vector<TableOverview>& overviews) {
  const bool kot = container_.read(kotEnabledProvider);
  const bool order = overview.hasOrder();
  // The session key, not this table's own id, is what the KOT and the bill are requested for.
  const QString host = overview.sessionKey();
  // Points to the sheet and not to content_, which is replaced at each refresh. An open dialog or
  // waiting task therefore survives a rebuild and sees null only when the sheet itself goes.
  QPointer<TableSheet> self(this);
  // Tasks capture this pointer instead of the sheet because they may outlast it. The container has
  // to outlive them.
  ProviderContainer* container = &container_;
  std::vector<QPushButton*> buttons;
  // Captures by reference, so it may be used only within this function. The handlers passed to it
  // run later and must hold copies.
  auto add = [&](const QString& icon, const QString& label, std::optional<QRgb> colour, std::function<void()> run) {
    QPushButton* button = sheetAction(icon, label, colour, content_);
    connect(button, &QPushButton::clicked, this, std::move(run));
    buttons.push_back(button);
  };

  add(QStringLiteral("restaurant"), order ? QStringLiteral("Open / add order") : QStringLiteral("Take order"),
      std::nullopt, [this, overview] {
        // The close request goes out before the callback. The handler still reads actions_
        // afterwards, so a receiver must not delete the sheet directly in its slot. An unset
        // callback means the sheet only asks to close.
        emit closeRequested();
        if (actions_.open) actions_.open(overview);
      });
  // Counts lines, not pieces: one unsent line with quantity 3 shows as "Print KOT (1)".
  const std::size_t unsent = overview.unsent().size();
  if (kot && order && unsent > 0) {
    add(QStringLiteral("send"), QStringLiteral("Print KOT (%1)").arg(unsent), std::nullopt,
        [container, host] { spawn(sendTableKot(*container, host)); });
  }
  if (kot && !overview.openKots.empty()) {
    // Dereferencing the last open KOT relies on the check above that there is one. The ticket is
    // copied now, so the button reprints the one known at this rebuild.
    add(QStringLiteral("replay"), QStringLiteral("Reprint last KOT"), std::nullopt,
        [container, ticket = *overview.lastOpenKot()] { spawn(reprintKotTicket(*container, ticket)); });
  }
  if (order) {
    add(QStringLiteral("receipt_long"),
        overview.stage() == TableStage::billed ? QStringLiteral("Reprint bill") : QStringLiteral("Print bill"),
        std::nullopt, [self, container, host] {
          // The values are passed as parameters because a coroutine keeps those in its own frame.
          // Captures would live in the lambda object, which is destroyed at the end of this
          // statement while the task may still be running.
          spawn([](QPointer<QWidget> context, ProviderContainer* c, QString id) -> Task<void> {
            co_await printTableBill(context, *c, id);
          }(self.data(), container, host));
        });
    add(QStringLiteral("payments"), QStringLiteral("Bill && pay"), kSheetGreen, [this, overview] {
      emit closeRequested();
      if (actions_.settle) actions_.settle(overview);
    });
    // Overview and table list are copied into the handler, since the references passed in need not
    // last until the click. Each rebuild makes fresh copies.
    add(QStringLiteral("swap_horiz"), QStringLiteral("Shift table"), std::nullopt,
        [self, container, overview, overviews] { spawn(shiftTable(self.data(), *container, overview, overviews)); });
  }
  // Merge and separate exclude each other. This matches mergeTableFlow, which refuses a table that
  // has a host.
  if (!overview.host) {
    add(QStringLiteral("merge"), QStringLiteral("Merge table"), std::nullopt,
        [self, container, overview, overviews] { spawn(mergeTable(self.data(), *container, overview, overviews)); });
  } else {
    add(QStringLiteral("call_split"), QStringLiteral("Separate table"), std::nullopt,
        [container, overview] { spawn(unmergeTable(*container, overview)); });
  }
  if (order) {
    add(QStringLiteral("cancel"), QStringLiteral("Cancel order"), kSheetRed,
        [self, container, overview] { spawn(cancelTableOrder(self.data(), *container, overview)); });
  }

  auto* row = new WrapRow(8, content_);
  // Added in the order collected above, which sets the order on screen.
  for (QPushButton* button : buttons) row->addWidget(button);
  column->addWidget(row);
}

void TableSheet::addOrder(QVBoxLayout* column, const TableOverview& overview) {
  // Returns before the heading, so no empty "Order" section appears.
  if (overview.items.empty()) return;
  const CurrencyFormatter money = container_.read(currencyFormatterProvider);
  auto* heading = new QLabel(QStringLiteral("Order"), content_);
  setTextStyle(heading, TextStyle::titleSmall);
  column->addWidget(heading);
  for (const CartItem& line : overview.items) {
    auto* row = new QHBoxLayout;
    // The labels are children of content_, so they go with it at the next rebuild.
    auto* qty = new QLabel(kitchenQuantityText(line.quantity) + QStringLiteral("×"), content_);
    qty->setStyleSheet(QStringLiteral("font-weight: 700;"));
    auto* item = new ElidedLabel(line.item.name, content_);
    auto* total = new QLabel(money.format(line.total().rupees()), content_);
    row->addWidget(qty);
    // The name takes the spare width, which keeps the line totals at the right edge.
    row->addWidget(item, 1);
    row->addWidget(total);
    column->addLayout(row);
  }
}

void TableSheet::addTickets(QVBoxLayout* column, const TableOverview& overview) {
  if (overview.openKots.empty()) return;
  // With KOTs turned off the open tickets are still listed, only without their reprint buttons.
  const bool kot = container_.read(kotEnabledProvider);
  ProviderContainer* container = &container_;
  auto* heading = new QLabel(QStringLiteral("Kitchen tickets (%1)").arg(overview.openKots.size()), content_);
  setTextStyle(heading, TextStyle::titleSmall);
  column->addWidget(heading);
  for (const KotTicket& ticket : overview.openKots) {
    auto* row = new QHBoxLayout;
    auto* badge = new QLabel(QString::number(ticket.kotNo), content_);
    badge->setAlignment(Qt::AlignCenter);
    // A square of 32 with a corner radius of 16 draws as a circle.
    badge->setFixedSize(32, 32);
    badge->setStyleSheet(QStringLiteral("background: palette(highlight); color: palette(highlighted-text); "
                                        "border-radius: 16px; font-weight: 700;"));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    // For a ticket that cannot be read the summary is made from an empty list, while its number
    // and detail still show.
    auto* summary = new ElidedLabel(kotSummaryText(ticketLines(ticket)), content_);
    auto* detail = new ElidedLabel(ticketDetail(ticket), content_);
    setTextStyle(detail, TextStyle::bodySmall);
    texts->addWidget(summary);
    texts->addWidget(detail);
    row->addWidget(badge);
    row->addLayout(texts, 1);
    if (kot) {
      auto* reprint = new QPushButton(content_);
      // A name of its own for each ticket, different from the shared action name, keeps these
      // buttons out of action() and actionLabels().
      reprint->setObjectName(QStringLiteral("reprintTicket_%1").arg(ticket.id));
      reprint->setFlat(true);
      reprint->setAutoDefault(false);
      reprint->setToolTip(QStringLiteral("Reprint KOT #%1").arg(ticket.kotNo));
      reprint->setIcon(materialIcon(QStringLiteral("print"), 20, IconStyle::outlined,
                                    palette().color(QPalette::ButtonText)));
      // The ticket is copied because the loop's reference ends with the overview, long before a
      // click.
      connect(reprint, &QPushButton::clicked, this,
              [container, ticket] { spawn(reprintKotTicket(*container, ticket)); });
      row->addWidget(reprint);
    }
    column->addLayout(row);
  }
}

}  // namespace morvado

/*
 * Shows the list of dining tables, or a notice when table management is off, and starts the add,
 * edit and delete work. The providers hold the state: refresh() rebuilds all the cards from them
 * whenever one of the four listened to changes. User actions never touch the cards; they write
 * through the tables notifier, and the list follows from the provider. Adding, editing and
 * deleting run as coroutines that may outlast the screen, so they are given the container, ids and
 * a QPointer instead of using the screen directly.
 */
#include "features/kitchen/presentation/table_management_screen.h"

#include "core/logging/app_log.h"
#include "core/utils/subscription.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/elided_label.h"
#include "core/router/pushed_page.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_mode_notifier.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/modal_dialog.h"
#include "features/kitchen/data/dining_tables_notifier.h"
#include "features/kitchen/data/table_overviews_provider.h"
#include "features/kitchen/presentation/label_texts.h"
#include "features/kitchen/presentation/restaurant_shot_fixture.h"
#include "features/kitchen/presentation/table_dialog.h"
#include "features/settings/data/table_management_settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace morvado {

namespace {

constexpr QRgb kDeleteRed = 0xFFE53E3E;

// The back callback is empty, so both back buttons do nothing in a shot. The screen is held
// through a QPointer, which reads null once the widget is destroyed; the container is held by
// reference and must outlive the second lambda.
const ShotRegistration kTableManagementShot{
    "table-management", [](ProviderContainer& container, const ShotOptions&) {
      auto* screen = new TableManagementScreen(container, [] {});
      return ShotSubject{screen, [screen = QPointer<QWidget>(screen), &container] {
                           return settleRestaurantTables(container, screen);
                         }};
    }};

// Uses only the given opacity and ignores the colour's own alpha: 0.18 is written as "0.18".
QString rgbaOf(QColor colour, double opacity) {
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(colour.red())
      .arg(colour.green())
      .arg(colour.blue())
      .arg(opacity, 0, 'f', 2);
}

// A table without an overview counts as vacant. That sets its colour and label, and also lets
// deleteTable() go ahead.
TableStage stageIn(const std::vector<TableOverview>& overviews, const QString& tableId) {
  const std::optional<TableOverview> overview = overviewOf(overviews, tableId);
  return overview ? overview->stage() : TableStage::vacant;
}

// The stage label comes first, so the line always has at least one part; a merged table with four
// seats adds "4 seats" and "merged with" its host. A host's guests are not listed here.
QString cardLineOf(const DiningTable& table, TableStage stage, const std::vector<TableOverview>& overviews) {
  QStringList parts{tableStageLabel(stage)};
  if (table.seats) parts << QStringLiteral("%1 seats").arg(*table.seats);
  const std::optional<TableOverview> overview = overviewOf(overviews, table.id);
  if (overview && overview->host) parts << QStringLiteral("merged with ") + overview->host->name;
  return parts.join(QStringLiteral(" · "));
}

// Gives the button out through `back`, which must not be null, and leaves connecting it to the
// caller. The view belongs to the given parent.
QWidget* turnedOffView(QWidget* parent, QPushButton** back) {
  auto* view = new QWidget(parent);
  auto* column = new QVBoxLayout(view);
  column->addStretch();
  column->addWidget(new MaterialIcon(QStringLiteral("table_restaurant"), 64, IconStyle::outlined, view), 0,
                    Qt::AlignHCenter);
  auto* heading = new QLabel(QStringLiteral("Table management is turned off"), view);
  heading->setAlignment(Qt::AlignCenter);
  heading->setWordWrap(true);
  heading->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: 700;"));
  column->addWidget(heading);
  auto* line = new QLabel(QStringLiteral("Enable it in Settings → Restaurant → Table management."), view);
  line->setAlignment(Qt::AlignCenter);
  line->setWordWrap(true);
  column->addWidget(line);
  *back = new QPushButton(QStringLiteral("Back to settings"), view);
  (*back)->setObjectName(QStringLiteral("backToSettings"));
  (*back)->setAutoDefault(false);
  setButtonKind(*back, ButtonKind::filled);
  column->addWidget(*back, 0, Qt::AlignHCenter);
  column->addStretch();
  return view;
}

}  // namespace

TableManagementScreen::TableManagementScreen(ProviderContainer& container, std::function<void()> back,
                                             QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("tableManagementScreen"));
  // Its bar has the back arrow: the pushed page adds none of its own.
  setProperty(PushedPage::kOwnBackControl, true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new QWidget(this);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 10, 16, 10);
  auto* backButton = new QToolButton(bar);
  backButton->setObjectName(QStringLiteral("tableManagementBack"));
  backButton->setAutoRaise(true);
  backButton->setToolTip(QStringLiteral("Back"));
  backButton->setIcon(materialIcon(QStringLiteral("arrow_back"), 22, IconStyle::outlined, palette().color(QPalette::WindowText)));
  auto* title = new QLabel(QStringLiteral("Table management"), bar);
  title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
  barRow->addWidget(backButton);
  barRow->addWidget(title, 1);
  column->addWidget(bar);
  // This connection and the one for "Back to settings" each keep their own copy of the callback.
  // It must not be empty, since calling an empty std::function throws.
  connect(backButton, &QToolButton::clicked, this, back);

  body_ = new QStackedWidget(this);
  // Added first, so this is page 0 and the managed list below is page 1. refresh() picks pages by
  // these numbers, so the order must stay.
  body_->addWidget(turnedOffView(body_, &backToSettings_));
  connect(backToSettings_, &QPushButton::clicked, this, back);

  auto* managed = new QWidget(body_);
  auto* managedColumn = new QVBoxLayout(managed);
  managedColumn->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(managed);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  list_ = new QWidget(scroll_);
  cards_ = new QVBoxLayout(list_);
  cards_->setContentsMargins(16, 8, 16, 16);
  cards_->setSpacing(8);
  scroll_->setWidget(list_);
  managedColumn->addWidget(scroll_, 1);
  empty_ = new QLabel(QStringLiteral("No tables yet. Tap Add table to create one."), managed);
  empty_->setObjectName(QStringLiteral("tableManagementEmpty"));
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  // The scroll area and this label have the same stretch, and refresh() shows exactly one of them.
  // Whichever is shown fills the space and keeps the add button at the bottom.
  managedColumn->addWidget(empty_, 1);
  auto* addRow = new QHBoxLayout;
  addRow->setContentsMargins(16, 8, 16, 16);
  add_ = new QPushButton(QStringLiteral("Add table"), managed);
  add_->setObjectName(QStringLiteral("addTableButton"));
  add_->setAutoDefault(false);
  add_->setIcon(materialIcon(QStringLiteral("add"), 20, IconStyle::outlined, Qt::white));
  setButtonKind(add_, ButtonKind::filled);
  addRow->addStretch();
  addRow->addWidget(add_);
  managedColumn->addLayout(addRow);
  body_->addWidget(managed);
  column->addWidget(body_, 1);
  connect(add_, &QPushButton::clicked, this, [this] { spawn(askForTable(this, &container_, std::nullopt)); });

  // Generic because the four providers hold different types; the value is ignored and refresh()
  // reads everything again. The theme is among them because the cards' colours are worked out when
  // they are built.
  auto refreshed = [this](const auto&) { refresh(); };
  keepUntilDestroyed(this, container_.listen(diningTablesProvider, refreshed));
  keepUntilDestroyed(this, container_.listen(tableOverviewsProvider, refreshed));
  keepUntilDestroyed(this, container_.listen(tableManagementEnabledProvider, refreshed));
  keepUntilDestroyed(this, container_.listen(themeModeProvider, refreshed));
  // Needs body_, scroll_, empty_ and cards_, so it comes after all of them are created.
  refresh();
}

// Null for an unknown id. The pointer lasts only until the next refresh(), which deletes every
// card, so look it up again instead of keeping it.
QWidget* TableManagementScreen::cardOf(const QString& tableId) const {
  return list_->findChild<QWidget*>(QStringLiteral("tableRow_") + tableId);
}

QMenu* TableManagementScreen::menuOf(const QString& tableId) {
  QWidget* card = cardOf(tableId);
  auto* button = card ? card->findChild<QToolButton*>(QStringLiteral("tableRowMenu")) : nullptr;
  return button ? button->menu() : nullptr;
}

QStringList TableManagementScreen::cardTexts(const QString& tableId) const {
  const QWidget* card = cardOf(tableId);
  return card ? labelTexts(card) : QStringList();
}

// Asks for visibility relative to this screen, so it also works before the screen is shown. With
// table management off the label's page is hidden and the result is empty, even when there are no
// tables.
QString TableManagementScreen::emptyText() const { return empty_->isVisibleTo(this) ? empty_->text() : QString(); }

void TableManagementScreen::refresh() {
  const bool enabled = container_.read(tableManagementEnabledProvider);
  body_->setCurrentIndex(enabled ? 1 : 0);
  // takeAt() hands the item over, so both the item and its widget are deleted here. The closing
  // stretch has no widget, and deleting null does nothing. Deleting at once also means cardOf()
  // cannot find an old card under the same name as its replacement.
  while (QLayoutItem* item = cards_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const std::vector<DiningTable>& tables = container_.read(diningTablesProvider);
  empty_->setVisible(tables.empty());
  scroll_->setVisible(!tables.empty());
  const std::vector<TableOverview>& overviews = container_.read(tableOverviewsProvider);
  const bool dark = container_.read(themeModeProvider);
  for (const DiningTable& table : tables) {
    const TableStage stage = stageIn(overviews, table.id);
    const QColor colour = QColor::fromRgba(stageColor(stage, dark));
    auto* card = new QFrame(list_);
    card->setObjectName(QStringLiteral("tableRow_") + table.id);
    // The name in the selector keeps the border off the labels inside the card, which are frames
    // as well.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid palette(mid); border-radius: 12px; }")
                            .arg(card->objectName()));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(12);
    auto* badge = new MaterialIcon(QStringLiteral("table_restaurant"), 20, IconStyle::outlined, card);
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 20px;").arg(colour.name(), rgbaOf(colour, 0.18)));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new ElidedLabel(table.name, card);
    name->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto* line = new ElidedLabel(cardLineOf(table, stage, overviews), card);
    line->setObjectName(QStringLiteral("tableRowLine"));
    line->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; color: %1;").arg(colour.name()));
    texts->addWidget(name);
    texts->addWidget(line);
    auto* menuButton = new QToolButton(card);
    menuButton->setObjectName(QStringLiteral("tableRowMenu"));
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setToolTip(QStringLiteral("Table actions"));
    menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    menuButton->setIcon(materialIcon(QStringLiteral("more_vert"), 22, IconStyle::outlined,
                                     palette().color(QPalette::WindowText)));
    auto* menu = new QMenu(menuButton);
    // The menu entries run long after this loop, so they take a copy of the id, not the loop's
    // reference into the table list.
    const QString id = table.id;
    menu->addAction(QStringLiteral("Edit (no. / seats)"), this, [this, id] { editTable(id); });
    QAction* remove = menu->addAction(
        materialIcon(QStringLiteral("delete"), 18, IconStyle::outlined, QColor::fromRgba(kDeleteRed)),
        QStringLiteral("Delete"));
    connect(remove, &QAction::triggered, this, [this, id] { deleteTable(id); });
    // setMenu() does not take ownership; the menu goes with the card because it was created as a
    // child of the button.
    menuButton->setMenu(menu);
    row->addWidget(badge);
    row->addLayout(texts, 1);
    row->addWidget(menuButton);
    cards_->addWidget(card);
  }
  // Keeps a short list at the top. It is a layout item like the cards, so the next refresh()
  // removes it too.
  cards_->addStretch();
}

// Looks the table up at the time of the click, so the dialog opens with its current name and
// seats. An id no longer in the list does nothing.
void TableManagementScreen::editTable(const QString& tableId) {
  for (const DiningTable& table : container_.read(diningTablesProvider)) {
    if (table.id == tableId) {
      spawn(askForTable(this, &container_, table));
      return;
    }
  }
}

void TableManagementScreen::deleteTable(const QString& tableId) {
  // Checked against the current overviews, not the stage drawn on the card. Any stage other than
  // vacant, billed included, stops the deletion with a message.
  if (stageIn(container_.read(tableOverviewsProvider), tableId) != TableStage::vacant) {
    showAppSnackBar(QStringLiteral("Bill or cancel the running order before deleting this table."),
                    QColor(0x32, 0x32, 0x32), std::chrono::seconds(4));
    return;
  }
  // The lambda captures nothing on purpose: the closure is gone after this statement, while the
  // coroutine may still be suspended. Parameters are copied into the coroutine's frame, so the id
  // stays valid; the container is only a pointer and must outlive the task.
  spawn([](ProviderContainer* container, QString id) -> Task<void> {
    try {
      co_await container->notifier(diningTablesProvider)->removeTable(id);
    } catch (...) {
      showAppSnackBar(QStringLiteral("The table could not be deleted."), QColor(0xE5, 0x3E, 0x3E));
      AppLog::w(QStringLiteral("Table not deleted"), std::current_exception());
    }
  }(&container_, tableId));
}

// Serves both dialogs: without a table it adds one, with a table it updates that one. It is static
// so that no `this` is used after a wait during which the screen may have been destroyed.
Task<void> TableManagementScreen::askForTable(QPointer<TableManagementScreen> screen, ProviderContainer* container,
                                              std::optional<DiningTable> table) {
  if (!screen) co_return;
  // The dialog is a child of the screen and is destroyed with it, possibly during the wait below;
  // the QPointer then reads null.
  QPointer<TableDialog> dialog = new TableDialog(table, screen);
  const int result = co_await awaitDialog(dialog.data());
  // A dialog that has vanished counts as cancelled. The answer is copied out before the dialog is
  // scheduled for deletion, because answer() reads its fields.
  const std::optional<TableDialogAnswer> answer =
      dialog && result == QDialog::Accepted ? std::optional(dialog->answer()) : std::nullopt;
  if (dialog) dialog->deleteLater();
  if (!answer) co_return;
  // The shared pointer keeps the notifier alive across the waits below.
  std::shared_ptr<DiningTablesNotifier> tables = container->notifier(diningTablesProvider);
  try {
    // The id comes from the copy taken when the dialog opened. An empty name is passed on as it
    // is.
    if (table) {
      co_await tables->updateTable(table->id, answer->name, answer->seats);
    } else {
      co_await tables->addTable(answer->name, answer->seats);
    }
  } catch (...) {
    showAppSnackBar(QStringLiteral("The table could not be saved."), QColor(0xE5, 0x3E, 0x3E));
    AppLog::w(QStringLiteral("Table not saved"), std::current_exception());
  }
}

}  // namespace morvado

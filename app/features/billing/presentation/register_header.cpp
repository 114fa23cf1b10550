/*
 * Draws the register's header from the current mode, width and provider values, and draws it
 * afresh whenever one of them changes. Nothing is patched in place: the listeners and show() all
 * end in rebuild(), which empties the row and fills it again. Clicks go out through the actions
 * given by the owner, except for recent bills, which opens its dialog directly, and the price
 * mode, which is set through its notifier and then applied to the cart.
 */
#include "features/billing/presentation/register_header.h"

#include "core/onboarding/spotlight_tour.h"
#include "core/utils/subscription.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_mode_notifier.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/data/billing_price_mode.h"
#include "features/billing/presentation/register_dialogs.h"
#include "features/billing/presentation/register_message_colors.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "features/settings/data/table_management_settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace morvado {

namespace {

constexpr QRgb kGreyDot = 0xFFBDBDBD;

// Makes one button of a switch. An icon-only button moves its label to the tooltip; one with text
// has no tooltip unless the caller sets it afterwards.
QPushButton* switchButton(const QString& name, const QString& text, const QString& icon, bool selected, bool iconOnly,
                          const QColor& accent, const QColor& ink, QWidget* parent) {
  auto* button = new QPushButton(iconOnly ? QString() : text, parent);
  button->setObjectName(name);
  button->setToolTip(iconOnly ? text : QString());
  button->setCursor(Qt::PointingHandCursor);
  button->setCheckable(true);
  button->setChecked(selected);
  // The icon is drawn in a fixed colour, so it is chosen here to match the text: white on the
  // accent fill, the ink otherwise. Buttons without an icon name, such as the price switches, skip
  // this.
  if (!icon.isEmpty()) button->setIcon(materialIcon(icon, 18, IconStyle::outlined, selected ? QColor(Qt::white) : ink));
  // The fill depends on `selected` and not on a checked rule in the style sheet, so a click by
  // itself changes no colours; they change when the header is rebuilt.
  button->setStyleSheet(selected ? QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                                  " border-radius: 8px; padding: 6px 10px; font-weight: 600; }")
                                       .arg(accent.name(QColor::HexArgb))
                                 : QStringLiteral("QPushButton { background: transparent; border: none;"
                                                  " border-radius: 8px; padding: 6px 10px; }"));
  return button;
}

QToolButton* headerIcon(const QString& name, const QString& icon, const QString& tooltip, const QColor& color,
                        QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setToolTip(tooltip);
  button->setCursor(Qt::PointingHandCursor);
  button->setIcon(materialIcon(icon, 22, IconStyle::outlined, color));
  button->setIconSize(QSize(22, 22));
  return button;
}

QWidget* segmentedGroup(QWidget* parent) {
  auto* group = new QWidget(parent);
  group->setObjectName(QStringLiteral("segmentGroup"));
  // The selector names the group, so the border is drawn around the group alone and not around
  // each button inside it.
  group->setStyleSheet(QStringLiteral("#segmentGroup { border: 1px solid palette(mid); border-radius: 10px; }"));
  auto* row = new QHBoxLayout(group);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(2);
  return group;
}

// Chosen again, the same mode is stored again and the cart re-priced all the same.
Task<void> switchPriceMode(ProviderContainer* container, BillingPriceMode mode) {
  // The cart is re-priced only after setMode() has finished; if that throws, applyPriceMode() is
  // not reached.
  co_await container->notifier(billingPriceModeProvider)->setMode(mode);
  co_await container->notifier(billingControllerProvider)->applyPriceMode(mode);
}

}  // namespace

RegisterHeader::RegisterHeader(ProviderContainer& container, RegisterHeaderActions actions, QWidget* parent)
    : QWidget(parent), container_(container), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("registerHeader"));
  SpotlightTargets::billingHeader().attach(this);
  // The layout has to exist before the first rebuild(), which takes it from layout() and casts it
  // without a check. Its parent argument installs it on the header.
  new QHBoxLayout(this);
  // The listeners ignore the value they are handed, because rebuild() reads every provider again.
  // Each is tied to the header's lifetime, so none calls into a destroyed header.
  keepUntilDestroyed(this, container_.listen(tableManagementVisibleProvider, [this](bool) { rebuild(); }));
  keepUntilDestroyed(this, container_.listen(billingPriceModeProvider, [this](BillingPriceMode) { rebuild(); }));
  keepUntilDestroyed(this, container_.listen(printerStatusProvider, [this](const PrinterStatus&) { rebuild(); }));
  keepUntilDestroyed(this, container_.listen(themeModeProvider, [this](bool) { rebuild(); }));
  rebuild();
}

// Despite sharing its name with QWidget::show(), this sets what the header displays and does not
// change its visibility.
void RegisterHeader::show(BillingMode mode, bool compact) {
  mode_ = mode;
  compact_ = compact;
  rebuild();
}

// Replaces the whole row, so pointers to the header's buttons or labels must not be kept across a
// call; look them up by object name instead.
void RegisterHeader::rebuild() {
  auto* row = static_cast<QHBoxLayout*>(layout());
  // takeAt() hands over the layout item, and deleting that item does not delete its widget, so
  // both are deleted. For the stretch, widget() is null and its delete does nothing.
  while (QLayoutItem* item = row->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  setFixedHeight(compact_ ? 56 : 70);
  row->setContentsMargins(compact_ ? 8 : 16, 0, compact_ ? 8 : 16, 0);
  row->setSpacing(compact_ ? 4 : 8);
  const bool dark = container_.read(themeModeProvider);
  const QColor accent = AppTheme::primaryFor(dark);
  const QColor ink = palette().color(QPalette::WindowText);

  row->addWidget(new MaterialIcon(QStringLiteral("point_of_sale"), compact_ ? 24 : 30, IconStyle::outlined, this));
  if (!compact_) {
    auto* titles = new QWidget(this);
    auto* titleColumn = new QVBoxLayout(titles);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("Morvado"), titles);
    title->setObjectName(QStringLiteral("registerTitle"));
    setTextStyle(title, TextStyle::titleLarge);
    auto* subtitle = new QLabel(QStringLiteral("Terminal"), titles);
    subtitle->setObjectName(QStringLiteral("registerSubtitle"));
    setTextStyle(subtitle, TextStyle::bodySmall);
    titleColumn->addWidget(title);
    titleColumn->addWidget(subtitle);
    row->addWidget(titles);
  }
  // Pushes everything added after it to the right edge.
  row->addStretch();

  if (container_.read(tableManagementVisibleProvider)) {
    auto* tables = switchButton(QStringLiteral("tablesButton"), QStringLiteral("Tables"), QStringLiteral("table_restaurant"),
                                false, compact_, accent, ink, this);
    // Tables opens another place and is not a state of this row, so it does not stay pressed. The
    // tooltip replaces the one from switchButton() to name the key as well, in both widths.
    tables->setCheckable(false);
    tables->setToolTip(QStringLiteral("All tables (F2)"));
    connect(tables, &QPushButton::clicked, this, [this] { actions_.goToTables(); });
    row->addWidget(tables);
  }

  QWidget* modes = segmentedGroup(this);
  const std::array<std::pair<BillingMode, QString>, 3> modeIcons{{{BillingMode::dashboard, QStringLiteral("grid_view")},
                                                                   {BillingMode::quickEntry, QStringLiteral("keyboard")},
                                                                   {BillingMode::scanner, QStringLiteral("qr_code_scanner")}}};
  for (const auto& [mode, icon] : modeIcons) {
    auto* button = switchButton(QStringLiteral("mode_") + nameOf(mode, kBillingModeNames), billingModeButtonLabel(mode),
                                icon, mode == mode_, compact_, accent, ink, modes);
    // The mode is copied under a new name because a structured binding cannot be captured directly
    // in C++17, and the click comes long after the loop has ended.
    connect(button, &QPushButton::clicked, this, [this, chosen = mode] { actions_.setMode(chosen); });
    modes->layout()->addWidget(button);
  }
  row->addWidget(modes, 0, Qt::AlignVCenter);

  QWidget* prices = segmentedGroup(this);
  const BillingPriceMode priceMode = container_.read(billingPriceModeProvider);
  for (BillingPriceMode mode : {BillingPriceMode::retail, BillingPriceMode::wholesale}) {
    // These switches have no icons, so they keep their text even when compact; only Retail is
    // shortened, to "R", as "B2B" is short already.
    const QString label = mode == BillingPriceMode::retail ? (compact_ ? QStringLiteral("R") : QStringLiteral("Retail"))
                                                           : QStringLiteral("B2B");
    auto* button = switchButton(mode == BillingPriceMode::retail ? QStringLiteral("price_retail") : QStringLiteral("price_b2b"),
                                label, {}, mode == priceMode, false, accent, ink, prices);
    // The task is spawned and outlives the click handler, so it gets the container's address
    // rather than the header, which it never touches.
    connect(button, &QPushButton::clicked, this, [this, mode] { spawn(switchPriceMode(&container_, mode)); });
    prices->layout()->addWidget(button);
  }
  row->addWidget(prices, 0, Qt::AlignVCenter);

  if (!compact_) {
    auto* keys = headerIcon(QStringLiteral("shortcutsButton"), QStringLiteral("keyboard"),
                            QStringLiteral("Keyboard shortcuts (F1)"), ink, this);
    connect(keys, &QToolButton::clicked, this, [this] { actions_.showShortcuts(); });
    row->addWidget(keys);
  }
  auto* recent =
      headerIcon(QStringLiteral("recentBillsButton"), QStringLiteral("receipt_long"), QStringLiteral("Recent Bills"), ink, this);
  // Uses the window the header is in at the time of the click as the dialog's host.
  connect(recent, &QToolButton::clicked, this, [this] { showRecentBillsDialog(window(), container_); });
  row->addWidget(recent);

  const PrinterStatus& printer = container_.read(printerStatusProvider);
  const QColor printerColor = printer.connected ? kRegisterGreen : QColor(Qt::gray);
  // A connected printer is shown by its saved name, or as "Printer: Connected" followed by the
  // hint when no name is saved. The icon's colour and the dot below repeat the same state.
  auto* printerButton = headerIcon(
      QStringLiteral("printerButton"), QStringLiteral("print"),
      printer.connected ? QStringLiteral("Printer: ") + printer.savedPrinterName.value_or(QStringLiteral("Connected")) +
                              QStringLiteral(" — tap to manage")
                        : QStringLiteral("No printer — tap to connect"),
      printerColor, this);
  // The dot is a child of the button and in no layout, so it is placed by hand and goes away with
  // the button at the next rebuild. At x 24 and 8 pixels wide it ends at 32; a radius of 4, half
  // its size, makes it round.
  auto* dot = new QLabel(printerButton);
  dot->setObjectName(QStringLiteral("printerDot"));
  dot->setFixedSize(8, 8);
  dot->move(24, 4);
  // name() without a format drops the alpha, so the grey dot's colour is written as #bdbdbd.
  dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;")
                         .arg((printer.connected ? kRegisterGreen : QColor::fromRgba(kGreyDot)).name()));
  connect(printerButton, &QToolButton::clicked, this, [this] { actions_.openPrinter(); });
  row->addWidget(printerButton);

  if (!compact_) {
    auto* avatar = new QLabel(QStringLiteral("MV"), this);
    avatar->setObjectName(QStringLiteral("avatarBadge"));
    avatar->setFixedSize(40, 40);
    avatar->setAlignment(Qt::AlignCenter);
    // The radius is half of the fixed 40 pixels, which turns the square label into a circle;
    // changing the size means changing both.
    avatar->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 20px; font-weight: 700;")
                              .arg(accent.name(QColor::HexArgb)));
    row->addWidget(avatar);
  }
}

}  // namespace morvado

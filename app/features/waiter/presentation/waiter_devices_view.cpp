/*
 * Builds the waiter devices page once and then refills it from a plain snapshot of inputs. The
 * constructor creates the cards and forwards the buttons and switches as signals, so the view
 * changes no state outside itself. present() sets the fixed parts and passes the three lists to
 * showApprovals(), showPaired() and showRecent(). These turn their data into row keys for
 * showRows(), which reuses rows whose key is still there and builds or removes the others. A card
 * is hidden while its rows change and shown again afterwards.
 */
#include "features/waiter/presentation/waiter_devices_view.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/card.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/waiter/data/waiter_links.h"
#include "features/waiter/presentation/waiter_big_value.h"
#include "features/waiter/presentation/waiter_devices_screen.h"
#include "features/waiter/presentation/waiter_qr_tile.h"
#include "features/waiter/presentation/waiter_texts.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QSignalBlocker>

namespace morvado {

namespace {

const QColor kGreen{0x38, 0xA1, 0x69};
const QColor kRed{0xE5, 0x3E, 0x3E};
const QColor kOrange{0xED, 0x89, 0x36};
// Two minutes: a phone heard from more recently than this counts as online in showPaired().
constexpr qint64 kOnlineMillis = 120'000;

// A sample of every part of the page, for the shot tool.
WaiterDevicesInputs sampleInputs() {
  // A fixed time keeps the page the same on every run. The times below are set against it: the
  // device seen 20 seconds ago falls inside the online limit, and the one paired nine days ago and
  // not seen since shows its pairing date, 22 April.
  const QDateTime now(QDate(2024, 5, 1), QTime(19, 30));
  WaiterDevicesInputs inputs{.port = 8737, .tableManagement = false, .printerConnected = false, .printKot = true,
                             .now = now};
  inputs.server = WaiterServerState{
      .enabled = true,
      .running = true,
      .addresses = {QStringLiteral("192.168.1.20"), QStringLiteral("10.0.0.4")},
      .pairingCode = QStringLiteral("482913"),
      .devices = {{.tokenHash = QStringLiteral("a"), .name = QStringLiteral("Android phone (web)"),
                   .pairedAt = now.addSecs(-60), .ip = QStringLiteral("192.168.1.31")},
                  {.tokenHash = QStringLiteral("b"), .name = QStringLiteral("iPhone (web)"), .pairedAt = now.addDays(-3),
                   .lastSeen = now.addSecs(-20), .waiter = QStringLiteral("Ravi"), .approved = true},
                  {.tokenHash = QStringLiteral("c"), .name = QStringLiteral("Kitchen display"),
                   .pairedAt = now.addDays(-9), .approved = true}},
      .recent = {{.sequence = 2, .time = now.addSecs(-120), .table = QStringLiteral("Table 4"),
                  .waiter = QStringLiteral("Ravi"), .itemCount = 3, .kot = KotOutcome::printed},
                 {.sequence = 1, .time = now.addSecs(-900), .table = QStringLiteral("Table 2"),
                  .waiter = QStringLiteral("Ravi"), .itemCount = 2.5, .kot = KotOutcome::failed,
                  .kotError = QStringLiteral("No printer connected")}}};
  return inputs;
}

const ShotRegistration kWaiterDevicesRunningShot{"waiter-devices-running", [](ProviderContainer&) -> QWidget* {
  auto* view = new WaiterDevicesView;
  view->present(sampleInputs());
  return waiterDevicesPage(view, nullptr);
}};

// Plain text matters here because labels also carry names that come from devices and orders; left
// to detect the format itself, QLabel could render such a name as rich text.
QLabel* textLabel(const QString& text, TextStyle style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  setTextStyle(label, style);
  return label;
}

QLabel* colouredLabel(const QString& text, TextStyle style, const QColor& colour, QWidget* parent) {
  QLabel* label = textLabel(text, style, parent);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
  return label;
}

QPushButton* redTextButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  setButtonKind(button, ButtonKind::text);
  button->setStyleSheet(QStringLiteral("color: %1;").arg(kRed.name()));
  return button;
}

// Hands the card's layout back through `column`, since callers fill the card from there. The
// pointer must not be null.
Card* titledCard(QVBoxLayout** column, QWidget* parent) {
  auto* card = new Card(parent);
  *column = new QVBoxLayout(card);
  (*column)->setContentsMargins(16, 14, 16, 14);
  (*column)->setSpacing(10);
  return card;
}

// One row of a list: a coloured icon, then a column of texts; buttons go after it on `line`.
struct IconRow {
  QWidget* row;
  QHBoxLayout* line;
  QVBoxLayout* words;
};

// The words take all the stretch, so whatever a caller adds to `line` afterwards ends up at the
// right edge. The words layout starts empty and belongs to the row through `line`.
IconRow iconRow(const QString& icon, int size, const QColor& colour, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 4, 0, 4);
  line->setSpacing(10);
  auto* glyph = new MaterialIcon(icon, size, IconStyle::outlined, row);
  glyph->setColor(colour);
  line->addWidget(glyph, 0, Qt::AlignVCenter);
  auto* words = new QVBoxLayout;
  words->setSpacing(0);
  line->addLayout(words, 1);
  return {row, line, words};
}

QCheckBox* switchRow(QVBoxLayout* column, const QString& title, const QString& text, QWidget* parent) {
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  auto* words = new QVBoxLayout;
  words->setSpacing(2);
  QLabel* heading = textLabel(title, TextStyle::titleSmall, parent);
  heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
  words->addWidget(heading);
  words->addWidget(textLabel(text, TextStyle::bodySmall, parent));
  row->addLayout(words, 1);
  auto* toggle = new QCheckBox(parent);
  // The box has no text of its own, so screen readers need the title given to it here.
  toggle->setAccessibleName(title);
  row->addWidget(toggle, 0, Qt::AlignVCenter);
  column->addLayout(row);
  return toggle;
}

}  // namespace

// Everything is created here once, and present() only fills, shows or hides it. Parts that depend
// on the inputs start with empty text, so the page is complete only after the first present().
WaiterDevicesView::WaiterDevicesView(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  QVBoxLayout* serviceColumn = nullptr;
  column->addWidget(titledCard(&serviceColumn, this));
  service_ = switchRow(serviceColumn, QStringLiteral("Take orders from waiter phones"),
                       QStringLiteral("Waiters take orders on their phones over the shop Wi-Fi. Orders are added to the "
                                      "table's bill here and the KOT prints on this register's printer. Billing and "
                                      "payment stay here."),
                       this);
  auto* errorRow = new QHBoxLayout;
  // The label and button start under the view; adding their row to the card's layout below moves
  // them into the card.
  error_ = colouredLabel(QString(), TextStyle::bodyMedium, kRed, this);
  tryAgain_ = new QPushButton(QStringLiteral("Try again"), this);
  setButtonKind(tryAgain_, ButtonKind::outlined);
  errorRow->addWidget(error_, 1);
  errorRow->addWidget(tryAgain_, 0, Qt::AlignVCenter);
  serviceColumn->addLayout(errorRow);

  // Holds every card except the service one, so hiding this single widget leaves just the switch
  // and its error when the service is off. It must exist before warning() is called, which uses it
  // as parent.
  enabledPart_ = new QWidget(this);
  auto* enabled = new QVBoxLayout(enabledPart_);
  enabled->setContentsMargins(0, 0, 0, 0);
  enabled->setSpacing(12);
  column->addWidget(enabledPart_);

  // Filled in by warning() and needed only until the signals are connected at the end, so they are
  // not kept as members.
  QPushButton* turnOn = nullptr;
  QPushButton* connectPrinter = nullptr;
  tableWarning_ = warning(QStringLiteral("Table management is off, so waiters have no tables to pick."),
                          QStringLiteral("Turn on"), &turnOn);
  printerWarning_ = warning(QStringLiteral("No printer connected. Waiter orders will be saved but no KOT will print."),
                            QStringLiteral("Connect"), &connectPrinter);
  enabled->addWidget(tableWarning_);
  enabled->addWidget(printerWarning_);

  QVBoxLayout* connectColumn = nullptr;
  connect_ = titledCard(&connectColumn, enabledPart_);
  connectColumn->addWidget(textLabel(QStringLiteral("Connect a phone"), TextStyle::titleMedium, connect_));
  connectColumn->addWidget(textLabel(
      QStringLiteral("Connect the phone to the same Wi-Fi as this register, then either:\n"
                     "• Web (no install): open the phone camera, scan the QR code and tap the link. The waiter page "
                     "opens in the browser, already paired. Tip: \"Add to Home screen\".\n"
                     "• Morvado app: tap \"Join as a waiter phone\" (or Settings → Restaurant → Use this device as a "
                     "waiter phone), then \"Scan QR code\"."),
      TextStyle::bodyMedium, connect_));
  // Its text names the current address, so present() writes it.
  noCamera_ = textLabel(QString(), TextStyle::bodySmall, connect_);
  connectColumn->addWidget(noCamera_);
  qrRow_ = new QWidget(connect_);
  auto* codes = new QHBoxLayout(qrRow_);
  codes->setContentsMargins(0, 4, 0, 4);
  codes->setSpacing(24);
  waiterQr_ = new WaiterQrTile(180, QStringLiteral("Scan with the phone camera or Morvado app"), qrRow_);
  kitchenQr_ = new WaiterQrTile(140, QStringLiteral("Kitchen display (tablet / TV)"), qrRow_);
  codes->addStretch();
  codes->addWidget(waiterQr_, 0, Qt::AlignTop);
  codes->addWidget(kitchenQr_, 0, Qt::AlignTop);
  codes->addStretch();
  connectColumn->addWidget(qrRow_);
  address_ = new WaiterBigValue(QStringLiteral("Register address"), false, connect_);
  code_ = new WaiterBigValue(QStringLiteral("Pairing code"), true, connect_);
  connectColumn->addWidget(address_);
  connectColumn->addWidget(code_);
  auto* actions = new QHBoxLayout;
  refreshAddress_ = new QPushButton(QStringLiteral("Refresh address"), connect_);
  refreshAddress_->setIcon(materialIcon(QStringLiteral("wifi_find"), 18, IconStyle::outlined, AppTheme::primaryOf(this)));
  newCode_ = new QPushButton(QStringLiteral("New pairing code"), connect_);
  newCode_->setIcon(materialIcon(QStringLiteral("refresh"), 18, IconStyle::outlined, AppTheme::primaryOf(this)));
  for (QPushButton* button : {refreshAddress_, newCode_}) {
    setButtonKind(button, ButtonKind::outlined);
    actions->addWidget(button);
  }
  actions->addStretch();
  connectColumn->addLayout(actions);
  connectColumn->addWidget(textLabel(QStringLiteral("If Windows asks whether to allow Morvado on the network, choose "
                                                    "Allow (private networks). Phones use port 8737."),
                                     TextStyle::bodySmall, connect_));
  enabled->addWidget(connect_);

  QVBoxLayout* kotColumn = nullptr;
  enabled->addWidget(titledCard(&kotColumn, enabledPart_));
  printKot_ = switchRow(kotColumn, QStringLiteral("Print KOT for waiter orders"),
                        QStringLiteral("Prints only the newly ordered items on this register's printer."), enabledPart_);

  QVBoxLayout* approvalColumn = nullptr;
  approval_ = titledCard(&approvalColumn, enabledPart_);
  approvalColumn->addWidget(colouredLabel(QStringLiteral("Waiting for approval"), TextStyle::titleMedium, kOrange, approval_));
  // showRows() works through these two pointers: the card is what gets hidden during a change, the
  // layout is what gets emptied and refilled. Both must be set before the first present(), and the
  // same holds for the paired and recent lists.
  approvalRows_.card = approval_;
  approvalRows_.layout = new QVBoxLayout;
  approvalColumn->addLayout(approvalRows_.layout);
  enabled->addWidget(approval_);

  QVBoxLayout* pairedColumn = nullptr;
  paired_ = titledCard(&pairedColumn, enabledPart_);
  pairedTitle_ = textLabel(QString(), TextStyle::titleMedium, paired_);
  pairedColumn->addWidget(pairedTitle_);
  nonePaired_ = textLabel(QStringLiteral("No phones paired yet."), TextStyle::bodyMedium, paired_);
  pairedColumn->addWidget(nonePaired_);
  pairedRows_.card = paired_;
  pairedRows_.layout = new QVBoxLayout;
  pairedColumn->addLayout(pairedRows_.layout);
  enabled->addWidget(paired_);

  QVBoxLayout* recentColumn = nullptr;
  recent_ = titledCard(&recentColumn, enabledPart_);
  recentColumn->addWidget(textLabel(QStringLiteral("Recent waiter orders"), TextStyle::titleMedium, recent_));
  recentRows_.card = recent_;
  recentRows_.layout = new QVBoxLayout;
  recentColumn->addLayout(recentRows_.layout);
  enabled->addWidget(recent_);

  // The two switches use toggled, which also fires when code changes the box. That is why
  // present() blocks their signals while it sets them.
  connect(service_, &QCheckBox::toggled, this, &WaiterDevicesView::serviceToggled);
  connect(tryAgain_, &QPushButton::clicked, this, &WaiterDevicesView::tryAgainPressed);
  connect(turnOn, &QPushButton::clicked, this, &WaiterDevicesView::turnOnTablesPressed);
  connect(connectPrinter, &QPushButton::clicked, this, &WaiterDevicesView::connectPrinterPressed);
  connect(refreshAddress_, &QPushButton::clicked, this, &WaiterDevicesView::refreshAddressPressed);
  connect(newCode_, &QPushButton::clicked, this, &WaiterDevicesView::newCodePressed);
  connect(printKot_, &QCheckBox::toggled, this, &WaiterDevicesView::printKotToggled);
}

QWidget* WaiterDevicesView::connectCard() const { return connect_; }
QWidget* WaiterDevicesView::approvalCard() const { return approval_; }
QWidget* WaiterDevicesView::pairedCard() const { return paired_; }
QWidget* WaiterDevicesView::recentCard() const { return recent_; }

// Returns the box and hands its button back through `button`, so the constructor can connect each
// warning to a different signal.
QWidget* WaiterDevicesView::warning(const QString& text, const QString& action, QPushButton** button) {
  auto* box = new QFrame(enabledPart_);
  // The style sheet selects by this name, so the tinted background stays on the box and is not
  // repeated on the label, icon and button inside it.
  box->setObjectName(QStringLiteral("waiterWarning"));
  box->setStyleSheet(QStringLiteral("#waiterWarning { background: rgba(237, 137, 54, 0.14); border-radius: 10px; }"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(12, 10, 8, 10);
  row->setSpacing(10);
  auto* icon = new MaterialIcon(QStringLiteral("warning_amber"), 22, IconStyle::outlined, box);
  icon->setColor(kOrange);
  row->addWidget(icon, 0, Qt::AlignVCenter);
  row->addWidget(textLabel(text, TextStyle::bodyMedium, box), 1);
  *button = new QPushButton(action, box);
  setButtonKind(*button, ButtonKind::text);
  row->addWidget(*button, 0, Qt::AlignVCenter);
  return box;
}

// Can be called as often as wanted with a full snapshot; nothing from an earlier call needs to be
// undone first. The inputs are only read during the call, and the rows copy what they need for
// later clicks.
void WaiterDevicesView::present(const WaiterDevicesInputs& inputs) {
  const WaiterServerState& server = inputs.server;
  {
    // Without the blocker, showing a changed state would emit serviceToggled, and the page would
    // ask the server for what it had just reported.
    const QSignalBlocker quiet(service_);
    service_->setChecked(server.enabled);
  }
  error_->setText(server.error.value_or(QString()));
  error_->setVisible(server.error.has_value());
  tryAgain_->setVisible(server.error.has_value());
  enabledPart_->setVisible(server.enabled);
  // The hidden part keeps its old content while the service is off. The next call with the service
  // on goes through all of it, so nothing stale is left when it shows again.
  if (!server.enabled) return;

  tableWarning_->setVisible(!inputs.tableManagement);
  // A missing printer matters only while KOT printing is on, so switching printing off also
  // removes this warning.
  printerWarning_->setVisible(inputs.printKot && !inputs.printerConnected);

  // The first address is the one used for the links and the large value; the rest appear only in
  // the note.
  const QString first = server.addresses.isEmpty() ? QString() : server.addresses.first();
  noCamera_->setText(QStringLiteral("No camera? Open %1 in the phone browser (or the app) and enter the pairing code.")
                         .arg(first.isEmpty() ? QStringLiteral("the address below")
                                              : QStringLiteral("http://%1:%2").arg(first).arg(inputs.port)));
  // A link needs a running server, an address and a pairing code. If one is missing the QR row is
  // hidden and both texts are emptied, so an old code does not linger in the tiles.
  const bool codes = server.running && !first.isEmpty() && !server.pairingCode.isEmpty();
  qrRow_->setVisible(codes);
  waiterQr_->setText(codes ? waiterWebLink(first, inputs.port, server.pairingCode) : QString());
  kitchenQr_->setText(codes ? kitchenWebLink(first, inputs.port, server.pairingCode) : QString());
  // The server state is tested before the address: while it is not running the text is
  // \"Starting…\" even if an address is already known.
  address_->setValue(!server.running ? QStringLiteral("Starting…")
                                     : first.isEmpty() ? QStringLiteral("No Wi-Fi network") : first);
  // Two or more addresses are needed for a note, as the first is already shown; mid(1) skips it.
  address_->setNote(server.addresses.size() >= 2 ? QStringLiteral("Also: ") + server.addresses.mid(1).join(QStringLiteral(", "))
                                                 : QString());
  code_->setValue(server.pairingCode);
  {
    // Blocked for the same reason as the service switch: only a press by the user should reach
    // printKotToggled.
    const QSignalBlocker quiet(printKot_);
    printKot_->setChecked(inputs.printKot);
  }
  showApprovals(inputs);
  showPaired(inputs);
  showRecent(inputs);
}

// Hides the card while its rows change, so that half-finished steps are not laid out and painted
// on screen. The flag makes a second call harmless; without it that call would find the card
// already hidden and record that it had not been shown.
void WaiterDevicesView::ShownRows::hush() {
  if (hushed) return;
  hushed = true;
  // isVisible() is also false when a parent is hidden. The card is then left as it is, and
  // unhush() will not show it either.
  cardShown = card->isVisible();
  if (cardShown) card->hide();
}

// Undoes hush() and does nothing without one, so showRows() can call it on every way out.
void WaiterDevicesView::ShownRows::unhush() {
  if (!hushed) return;
  hushed = false;
  if (cardShown) card->show();
}

// A list drawn again with the same rows builds no widget: the page follows phones that poll all day.
void WaiterDevicesView::showRows(ShownRows& rows, const QStringList& given, const std::function<QWidget*(int)>& make,
                                 const std::function<void(int, QWidget*)>& update) {
  // A key given twice stands for two rows.
  QStringList keys;
  // Counts how often each key has come up: the keys 7, 7 become \"7\" and \"7\\n#1\". The maps
  // below need distinct keys, or two rows would share one widget.
  std::map<QString, int> seen;
  for (const QString& key : given) {
    const int before = seen[key]++;
    keys << (before == 0 ? key : key + QStringLiteral("\n#") + QString::number(before));
  }
  // The comparison covers order as well as content. With equal keys only `update` runs; a list
  // that passes none keeps each row as it was built for as long as its key stays.
  if (keys == rows.keys) {
    if (update) {
      for (int index = 0; index < keys.size(); ++index) update(index, rows.byKey[keys[index]]);
    }
    // `update` may have hidden the card to change a row, so it is brought back here too.
    rows.unhush();
    return;
  }
  rows.hush();
  // Rows still wanted move from rows.byKey to `kept`, and what is left in rows.byKey is no longer
  // listed. Going from keys a, b to b, c keeps b, makes c and leaves a to be removed.
  std::map<QString, QWidget*> kept;
  std::vector<QWidget*> made;
  for (int index = 0; index < keys.size(); ++index) {
    const auto found = rows.byKey.find(keys[index]);
    QWidget* row = found == rows.byKey.end() ? made.emplace_back(make(index)) : found->second;
    if (found != rows.byKey.end()) rows.byKey.erase(found);
    // Runs for new and reused rows alike, so `make` can leave out whatever `update` fills in.
    if (update) update(index, row);
    kept.emplace(keys[index], row);
  }
  for (const auto& [key, widget] : rows.byKey) {
    // Out of the page at once; deleted once the event that may have pressed one of its buttons is over.
    widget->hide();
    // With no parent the row is no longer deleted along with the card, so the deleteLater() that
    // follows is what frees it.
    widget->setParent(nullptr);
    widget->deleteLater();
  }
  while (QLayoutItem* item = rows.layout->takeAt(0)) delete item;
  // Deleting the layout items above did not delete the widgets they held, so kept and new rows can
  // be added again in the order of the keys.
  for (const QString& key : keys) rows.layout->addWidget(kept[key]);
  // A child added to a parent that has already been shown stays hidden until it is shown itself.
  // Reused rows have been through this before.
  for (QWidget* row : made) row->show();
  rows.byKey = std::move(kept);
  rows.keys = keys;
  rows.unhush();
}

// Lists the devices not yet approved, keyed by token hash. The pointers in `waiting` refer into
// the inputs and run parallel to `keys`; that is sound because showRows() calls the row builder
// before it returns and does not store it.
void WaiterDevicesView::showApprovals(const WaiterDevicesInputs& inputs) {
  std::vector<const WaiterDevice*> waiting;
  QStringList keys;
  for (const WaiterDevice& device : inputs.server.devices) {
    if (device.approved) continue;
    waiting.push_back(&device);
    keys << device.tokenHash;
  }
  showRows(approvalRows_, keys, [&](int index) {
    const WaiterDevice& device = *waiting[index];
    const auto [row, line, words] = iconRow(QStringLiteral("hourglass_top"), 22, kOrange, approval_);
    words->addWidget(textLabel(device.name, TextStyle::bodyLarge, row));
    QStringList details;
    if (device.ip) details << *device.ip;
    details << QStringLiteral("asked ") + waiterClockTime(device.pairedAt);
    words->addWidget(textLabel(details.join(QStringLiteral(" · ")), TextStyle::bodySmall, row));
    QPushButton* deny = redTextButton(QStringLiteral("Deny"), row);
    auto* allow = new QPushButton(QStringLiteral("Allow"), row);
    setButtonKind(allow, ButtonKind::filled);
    line->addWidget(deny, 0, Qt::AlignVCenter);
    line->addWidget(allow, 0, Qt::AlignVCenter);
    // Copied because the click comes long after the inputs and the device reference may be gone.
    // Deny and the paired list's Remove send the same signal, so refusing a phone and removing one
    // take the same path.
    const QString tokenHash = device.tokenHash;
    connect(deny, &QPushButton::clicked, this, [this, tokenHash] { emit removePressed(tokenHash); });
    connect(allow, &QPushButton::clicked, this, [this, tokenHash] { emit allowPressed(tokenHash); });
    return row;
  });
  // Comes after showRows(), which may show the card again; with nobody waiting, the card has to
  // end up hidden.
  approval_->setVisible(!waiting.empty());
}

// Lists the approved devices. The texts and online state are worked out first for all of them, so
// that `make` builds only the fixed parts and `update` writes the rest, on every call.
void WaiterDevicesView::showPaired(const WaiterDevicesInputs& inputs) {
  struct Shown {
    const WaiterDevice* device;
    QString title;
    QString seen;
    bool online;
  };
  std::vector<Shown> shown;
  QStringList keys;
  for (const WaiterDevice& device : inputs.server.devices) {
    if (!device.approved) continue;
    // The limit itself is excluded: 119,999 ms since the last contact is online, 120,000 is not. A
    // device without a last contact is not online, and one whose time lies slightly ahead of `now`
    // gives a negative difference and is.
    const bool online = device.lastSeen && device.lastSeen->msecsTo(inputs.now) < kOnlineMillis;
    const QString title = device.waiter ? *device.waiter + QStringLiteral(" · ") + device.name : device.name;
    // Falls back in steps: online, else the time last seen, else the pairing date for a device
    // that has not been seen.
    const QString seen = online          ? QStringLiteral("Online")
                         : device.lastSeen ? QStringLiteral("Last seen ") + waiterClockTime(*device.lastSeen)
                                           : QStringLiteral("Paired ") + QLocale().toString(device.pairedAt.date(),
                                                                                             QStringLiteral("d MMM"));
    shown.push_back({&device, title, seen, online});
    keys << device.tokenHash;
  }
  // A device's row is made once; seen again, only its texts and colour follow.
  const auto make = [&](int index) {
    const auto [widget, line, words] = iconRow(QStringLiteral("smartphone"), 22, kGreen, paired_);
    // The object names are how `update` finds the parts again in a reused row, where no pointers
    // are kept. Renaming one here without changing it there would make findChild() return null.
    widget->findChild<MaterialIcon*>()->setObjectName(QStringLiteral("pairedIcon"));
    QLabel* title = textLabel(QString(), TextStyle::bodyLarge, widget);
    title->setObjectName(QStringLiteral("pairedTitle"));
    words->addWidget(title);
    QLabel* online = colouredLabel(QStringLiteral("Online"), TextStyle::bodySmall, kGreen, widget);
    online->setObjectName(QStringLiteral("pairedOnline"));
    words->addWidget(online);
    QLabel* seen = textLabel(QString(), TextStyle::bodySmall, widget);
    seen->setObjectName(QStringLiteral("pairedSeen"));
    words->addWidget(seen);
    QPushButton* remove = redTextButton(QStringLiteral("Remove"), widget);
    line->addWidget(remove, 0, Qt::AlignVCenter);
    const QString tokenHash = shown[index].device->tokenHash;
    connect(remove, &QPushButton::clicked, this, [this, tokenHash] { emit removePressed(tokenHash); });
    return widget;
  };
  const auto update = [&](int index, QWidget* widget) {
    const Shown& row = shown[index];
    // The colour is set on every update, so an offline icon also follows a changed theme palette.
    widget->findChild<MaterialIcon*>(QStringLiteral("pairedIcon"))
        ->setColor(row.online ? kGreen : palette().color(QPalette::PlaceholderText));
    auto* title = widget->findChild<QLabel*>(QStringLiteral("pairedTitle"));
    if (title->text() != row.title) title->setText(row.title);
    auto* online = widget->findChild<QLabel*>(QStringLiteral("pairedOnline"));
    auto* seen = widget->findChild<QLabel*>(QStringLiteral("pairedSeen"));
    if (seen->text() != row.seen) seen->setText(row.seen);
    // Just one of the two labels shows at a time, and a row already in the right state is left
    // alone. isHidden() gives the label's own setting, whereas isVisible() would be false for both
    // whenever the page is off screen.
    if (!online->isHidden() == row.online && seen->isHidden() == row.online) return;
    // Swapping the labels changes the row's layout, so the card is hidden first. showRows() shows
    // it again at its end; if the list is being rebuilt the card is hidden already and this does
    // nothing.
    pairedRows_.hush();
    online->setVisible(row.online);
    seen->setVisible(!row.online);
  };
  showRows(pairedRows_, keys, make, update);
  pairedTitle_->setText(QStringLiteral("Paired phones (%1)").arg(shown.size()));
  nonePaired_->setVisible(shown.empty());
}

// Lists the recent orders, keyed by sequence number. No `update` is passed, so an order's row
// keeps the outcome and texts it was built with until its key leaves the list.
void WaiterDevicesView::showRecent(const WaiterDevicesInputs& inputs) {
  QStringList keys;
  for (const WaiterOrderEvent& event : inputs.server.recent) keys << QString::number(event.sequence);
  showRows(recentRows_, keys, [&](int index) {
    // The keys were made in the order of `recent`, so the row index is also the event index.
    const WaiterOrderEvent& event = inputs.server.recent[index];
    // A failed print and an unconfirmed one share the icon but differ in colour and wording: red
    // for a KOT that did not print, orange for one whose printing is in doubt. Other outcomes get
    // the green receipt and no second line.
    const bool failed = event.kot == KotOutcome::failed;
    const bool unsure = event.kot == KotOutcome::unconfirmed;
    const auto [row, line, words] =
        iconRow(failed || unsure ? QStringLiteral("print_disabled") : QStringLiteral("receipt_long"), 20,
                failed ? kRed : unsure ? kOrange : kGreen, recent_);
    words->addWidget(textLabel(QStringLiteral("%1 · %2 items · %3")
                                   .arg(event.table, waiterItemCountText(event.itemCount), event.waiter),
                               TextStyle::bodyMedium, row));
    if (failed) {
      words->addWidget(colouredLabel(QStringLiteral("KOT not printed: ") + event.kotError.value_or(QString()),
                                     TextStyle::bodySmall, kRed, row));
    } else if (unsure) {
      words->addWidget(colouredLabel(QStringLiteral("KOT not confirmed: ") + event.kotError.value_or(QString()),
                                     TextStyle::bodySmall, kOrange, row));
    }
    line->addWidget(textLabel(waiterClockTime(event.time), TextStyle::bodySmall, row), 0, Qt::AlignVCenter);
    return row;
  });
  // Decided after showRows() for the same reason as the approval card: an empty list hides the
  // whole card, title included.
  recent_->setVisible(!inputs.server.recent.empty());
}

}  // namespace morvado

/*
 * Pairs this phone with a register, from an address and code that are typed in or an address
 * picked from a network search. search() fills found_ through runSearch(), and showFound() redraws
 * the cards from it; a card only writes its address into the field, so the field is the single
 * source for connecting. connectToRegister() checks the input and starts runConnect(), which
 * probes, pairs and hands the new connection to onConnected_. Both coroutines are static and check
 * a QPointer before touching the screen, which may be gone by then.
 */
#include "features/waiter/presentation/waiter_connect_screen.h"

#include "core/providers/core_providers.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/waiter/presentation/waiter_exit_confirmation.h"
#include "features/waiter/presentation/waiter_phone_bar.h"
#include "features/waiter/presentation/waiter_phone_colors.h"

#include <QHBoxLayout>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace morvado {

namespace {


QLabel* wrappedText(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// The name sent along when pairing. A host without a name gets a fixed text, so the counter does
// not face a nameless device.
QString waiterDeviceName() {
  const QString name = QHostInfo::localHostName().trimmed();
  return name.isEmpty() ? QStringLiteral("Waiter phone") : name;
}

WaiterConnectScreen::WaiterConnectScreen(ProviderContainer& container, OnConnected onConnected, QWidget* parent)
    : QWidget(parent), container_(container), onConnected_(std::move(onConnected)) {
  setObjectName(QStringLiteral("waiterConnectScreen"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  bar_ = new WaiterPhoneBar(QStringLiteral("Connect to register"), this);
  auto preferences = container.read(preferencesProvider);
  bar_->addMenuEntry(QStringLiteral("Use as full register"), [this, preferences] {
    spawn(confirmExitWaiterMode(this, preferences));
  });
  outer->addWidget(bar_);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 12, 16, 16);
  column->setSpacing(12);
  column->addWidget(wrappedText(
      QStringLiteral("On the main register open Settings → Restaurant → Waiter phones and turn it on. Then scan the "
                     "QR code shown there, or enter its address and pairing code."),
      body));

  auto* heading = new QHBoxLayout;
  auto* headingText = new QLabel(QStringLiteral("Registers on this Wi-Fi"), body);
  setTextStyle(headingText, TextStyle::titleMedium);
  headingText->setWordWrap(true);
  heading->addWidget(headingText, 1);
  searching_ = new CircularProgressIndicator(18, 2, body);
  searching_->hide();
  heading->addWidget(searching_);
  search_ = new QPushButton(QStringLiteral("Search Wi-Fi"), body);
  search_->setObjectName(QStringLiteral("waiterSearch"));
  search_->setIcon(materialIcon(QStringLiteral("refresh"), 18, IconStyle::outlined, palette().buttonText().color()));
  setButtonKind(search_, ButtonKind::text);
  heading->addWidget(search_);
  column->addLayout(heading);

  noneFound_ = wrappedText(QStringLiteral("None found. Type the address shown on the register below."), body);
  setTextStyle(noneFound_, TextStyle::bodySmall);
  noneFound_->hide();
  column->addWidget(noneFound_);
  cards_ = new QVBoxLayout;
  cards_->setSpacing(6);
  column->addLayout(cards_);

  auto* addressLabel = new QLabel(QStringLiteral("Register address"), body);
  setInputLabel(addressLabel);
  address_ = new QLineEdit(body);
  address_->setObjectName(QStringLiteral("waiterAddress"));
  address_->setPlaceholderText(QStringLiteral("192.168.1.20"));
  // Only a hint for on-screen keyboards. The field has no validator, so a host name is accepted as
  // well.
  address_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  column->addWidget(addressLabel);
  column->addWidget(address_);

  auto* codeLabel = new QLabel(QStringLiteral("Pairing code"), body);
  setInputLabel(codeLabel);
  code_ = new QLineEdit(body);
  code_->setObjectName(QStringLiteral("waiterCode"));
  code_->setMaxLength(6);
  // Shorter codes count as valid here on purpose: QLineEdit emits returnPressed only for
  // acceptable input, so Enter on an unfinished code still reaches connectToRegister() and its
  // message.
  code_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), code_));
  code_->setInputMethodHints(Qt::ImhDigitsOnly);
  column->addWidget(codeLabel);
  column->addWidget(code_);

  error_ = wrappedText({}, body);
  error_->setObjectName(QStringLiteral("waiterConnectError"));
  QPalette red = error_->palette();
  red.setColor(QPalette::WindowText, kWaiterRed);
  error_->setPalette(red);
  error_->hide();
  column->addWidget(error_);

  auto* connectRow = new QHBoxLayout;
  connect_ = new QPushButton(QStringLiteral("Connect"), body);
  connect_->setObjectName(QStringLiteral("waiterConnect"));
  connect_->setIcon(materialIcon(QStringLiteral("link"), 18, IconStyle::outlined, Qt::white));
  connect_->setMinimumHeight(44);
  setButtonKind(connect_, ButtonKind::filled);
  connecting_ = new CircularProgressIndicator(18, 2, connect_);
  connecting_->setColor(Qt::white);
  // The spinner is a child of the button and not in a layout. At the minimum height of 44 its 18
  // pixels sit centred: 13 above, 13 below.
  connecting_->move(12, 13);
  connecting_->hide();
  connectRow->addWidget(connect_, 1);
  column->addLayout(connectRow);
  column->addStretch(1);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);

  connect(search_, &QPushButton::clicked, this, &WaiterConnectScreen::search);
  connect(connect_, &QPushButton::clicked, this, &WaiterConnectScreen::connectToRegister);
  connect(code_, &QLineEdit::returnPressed, this, [this] {
    if (!busy_) connectToRegister();
  });
  // Each change of the address redraws the cards, so the check mark follows typed text as well as
  // a picked card.
  connect(address_, &QLineEdit::textChanged, this, &WaiterConnectScreen::showFound);
}

// The pointers hold only until the next showFound(), which deletes the cards and makes new ones; a
// change in the address field is enough for that.
QList<QPushButton*> WaiterConnectScreen::registerCards() const {
  QList<QPushButton*> cards;
  for (int i = 0; i < cards_->count(); ++i) {
    if (auto* card = qobject_cast<QPushButton*>(cards_->itemAt(i)->widget())) cards << card;
  }
  return cards;
}

// The spinner takes the button's place, so no second search can be started by a click while one
// runs. searched_ stays true from here on and allows the "None found" line later.
void WaiterConnectScreen::search() {
  searched_ = true;
  search_->hide();
  searching_->show();
  noneFound_->hide();
  spawn(runSearch(this, container_.read(clockProvider), container_.read(waiterPhoneNetworkProvider)));
}

Task<void> WaiterConnectScreen::runSearch(QPointer<WaiterConnectScreen> self, std::shared_ptr<Clock> clock,
                                          WaiterPhoneNetwork network) {
  std::vector<FoundRegister> found = co_await discoverRegisters(clock, network);
  if (!self) co_return;
  self->found_ = std::move(found);
  // Must come before showFound(), which reads the hidden spinner as the sign that the search is
  // over.
  self->searching_->hide();
  self->search_->show();
  // A single result is filled in, but only into an empty field: an address the user has typed is
  // not overwritten. With two or more the user has to choose.
  if (self->found_.size() == 1 && self->address_->text().isEmpty()) self->address_->setText(self->found_[0].host);
  // Needed even though setText() above may already have redrawn the cards: with several results,
  // none, or a filled field the text does not change.
  self->showFound();
}

void WaiterConnectScreen::showFound() {
  while (QLayoutItem* item = cards_->takeAt(0)) {
    // The card is deleted at once, not later, so no card may be in the middle of its own click
    // signal when this runs.
    delete item->widget();
    delete item;
  }
  // isHidden() asks about the spinner's own flag. isVisible() would also be false while the whole
  // screen is not shown, and so could not tell whether a search is running.
  noneFound_->setVisible(searched_ && searching_->isHidden() && found_.empty());
  for (const FoundRegister& found : found_) {
    auto* card = new QPushButton(cards_->parentWidget());
    card->setObjectName(QStringLiteral("waiterFoundRegister"));
    card->setProperty("host", found.host);
    setButtonKind(card, ButtonKind::outlined);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 12, 8);
    row->addWidget(new MaterialIcon(QStringLiteral("point_of_sale"), 24, IconStyle::outlined, card));
    auto* texts = new QVBoxLayout;
    auto* shop = new QLabel(found.shop, card);
    setTextStyle(shop, TextStyle::titleMedium);
    auto* host = new QLabel(found.host, card);
    setTextStyle(host, TextStyle::bodySmall);
    texts->addWidget(shop);
    texts->addWidget(host);
    row->addLayout(texts, 1);
    if (address_->text() == found.host) {
      auto* check = new MaterialIcon(QStringLiteral("check_circle"), 22, IconStyle::filled, card);
      check->setObjectName(QStringLiteral("waiterFoundCheck"));
      check->setColor(kWaiterGreen);
      row->addWidget(check);
    }
    // A push button takes its size from its own text and icon and not from a layout inside it;
    // without this the two lines of text would be cut off.
    card->setMinimumHeight(row->sizeHint().height());
    const QString address = found.host;
    // Queued because setText() leads to showFound(), which deletes this very card: a direct call
    // would destroy the button while it still emits clicked. The address is a copy, since found_
    // may be replaced by a new search.
    connect(card, &QPushButton::clicked, this, [this, address] { address_->setText(address); },
            Qt::QueuedConnection);
    cards_->addWidget(card);
  }
}

void WaiterConnectScreen::connectToRegister() {
  // Enter in the code field can come here as well as the button, so the flag guards against a
  // second pairing in parallel.
  if (busy_) return;
  const QString address = address_->text().trimmed();
  const QString code = code_->text().trimmed();
  // The field lets an unfinished code through, so its length is checked here: "48213" has five
  // digits and gives the message without any request being sent.
  if (address.isEmpty() || code.size() != 6) {
    showError(QStringLiteral("Enter the register address and the 6-digit code shown on it."));
    return;
  }
  setBusy(true);
  showError(std::nullopt);
  // Everything the coroutine needs is passed by value, the callback included, so it can finish
  // without the screen.
  spawn(runConnect(this, address, code, waiterDeviceName(), container_.read(clockProvider),
                   container_.read(waiterPhoneNetworkProvider).registerPort, onConnected_));
}

// The probe comes first: if it fails, the exception skips the pairing and the code is not sent.
// There is no check of self between pairing and onConnected, so a pairing that succeeds after the
// screen has gone is still handed over.
Task<void> WaiterConnectScreen::runConnect(QPointer<WaiterConnectScreen> self, QString address, QString code,
                                           QString device, std::shared_ptr<Clock> clock, quint16 port,
                                           OnConnected onConnected) {
  try {
    co_await WaiterClient::probe(address, clock, port);
    WaiterConnection connection = co_await WaiterClient::pair(address, code, device, clock, port);
    co_await onConnected(std::move(connection));
  } catch (const WaiterApiException& error) {
    if (self) self->showError(error.message());
  }
  // onConnected usually leads to another screen, so this one may already be deleted here.
  if (self) self->setBusy(false);
}

// No error empties the line and hides it, so it takes no room in the column.
void WaiterConnectScreen::showError(const std::optional<QString>& error) {
  error_->setText(error.value_or(QString()));
  error_->setVisible(error.has_value());
}

void WaiterConnectScreen::setBusy(bool busy) {
  busy_ = busy;
  connect_->setEnabled(!busy);
  connecting_->setVisible(busy);
  // The icon makes way for the spinner, which appears at the left of the button, and returns when
  // the work is done.
  connect_->setIcon(busy ? QIcon() : materialIcon(QStringLiteral("link"), 18, IconStyle::outlined, Qt::white));
}

namespace {

// The code is one digit short on purpose: the click then shows the input error and no network is
// needed for the picture.
const ShotRegistration kWaiterConnectShot{"waiter-connect", [](ProviderContainer& container) -> QWidget* {
  auto* screen = new WaiterConnectScreen(container, [](WaiterConnection) -> Task<void> { co_return; });
  screen->addressField()->setText(QStringLiteral("192.168.1.20"));
  screen->codeField()->setText(QStringLiteral("48213"));
  screen->connectButton()->click();
  return screen;
}};

}  // namespace

}  // namespace morvado

/*
 * Lets the owner choose where kitchen tickets print, and tests that choice. The saved settings
 * live in providers: a control writes to its provider, the card listens to the providers, and
 * refresh() redraws all that varies from them and from a few flags of its own. Searching for
 * printers and sending the test slip are coroutines that may outlast the card, so they hold it by
 * QPointer and check it after waiting. A test that gets no status answer leaves its address in
 * unanswered_, which makes the card ask whether the slip came out.
 */
#include "features/kitchen/presentation/kitchen_printer_card.h"

#include "core/router/go_router_provider.h"
#include "core/logging/error_text.h"
#include "core/utils/subscription.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/card.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/data/cart_lines.h"
#include "features/hardware/data/printer_service.h"
#include "features/kitchen/data/kot_print_service.h"
#include "features/kitchen/presentation/kitchen_routes.h"
#include "features/kitchen/presentation/table_action_messages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

const QColor kTestKotRed{0xE5, 0x3E, 0x3E};

QString kitchenDestination(KitchenPrinterMode mode, const QString& queue, const QString& address) {
  switch (mode) {
    case KitchenPrinterMode::same:
      return QStringLiteral("Bill printer");
    case KitchenPrinterMode::system:
      return queue.isEmpty() ? QStringLiteral("Printer not chosen") : queue;
    case KitchenPrinterMode::network:
      return address.isEmpty() ? QStringLiteral("IP not set") : address;
    case KitchenPrinterMode::none:
      return QStringLiteral("Kitchen display only");
  }
  // Reached only by a value outside the enumerators. Without a default case, compilers can warn
  // when a new mode is not handled above.
  return QString();
}

QString kitchenModeLabel(KitchenPrinterMode mode) {
  switch (mode) {
    case KitchenPrinterMode::same:
      return QStringLiteral("Same as bill printer");
    case KitchenPrinterMode::system:
      return QStringLiteral("Another printer on this computer");
    case KitchenPrinterMode::network:
      return QStringLiteral("Network printer (IP address)");
    case KitchenPrinterMode::none:
      return QStringLiteral("No printer — kitchen display only");
  }
  return QString();
}

QLabel* mutedNote(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  setTextStyle(label, TextStyle::bodySmall);
  return label;
}

}  // namespace

// Creates every widget once, whatever the mode; refresh() later only shows, hides and fills them.
// The member pointers have no initial values, so each must be set here before the first refresh().
KitchenPrinterCard::KitchenPrinterCard(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("kitchenPrinterCard"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new Card(this);
  outer->addWidget(card);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(8);

  auto* header = new QHBoxLayout;
  header->addWidget(new MaterialIcon(QStringLiteral("print"), 22, IconStyle::outlined, card), 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  auto* title = new QLabel(QStringLiteral("Kitchen printer"), card);
  setTextStyle(title, TextStyle::titleMedium);
  destination_ = mutedNote(QString(), card);
  destination_->setObjectName(QStringLiteral("kitchenDestination"));
  titles->addWidget(title);
  titles->addWidget(destination_);
  header->addLayout(titles, 1);
  column->addLayout(header);

  for (KitchenPrinterMode mode : {KitchenPrinterMode::same, KitchenPrinterMode::system, KitchenPrinterMode::network,
                                  KitchenPrinterMode::none}) {
    auto* radio = new QRadioButton(kitchenModeLabel(mode), card);
    options_[mode] = radio;
    column->addWidget(radio);
    // clicked comes from the user only. The setChecked calls in refresh() do not emit it, so
    // redrawing never saves a mode again.
    connect(radio, &QRadioButton::clicked, this, [this, mode] { choose(mode); });
  }

  // The list, the search button and the spinner share one parent widget, so refresh() can hide the
  // whole row at once. The address row below works the same way.
  queueRow_ = new QWidget(card);
  auto* queueLine = new QHBoxLayout(queueRow_);
  queueLine->setContentsMargins(0, 0, 0, 0);
  queue_ = new QComboBox(queueRow_);
  queue_->setObjectName(QStringLiteral("kitchenQueue"));
  queue_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  find_ = new QToolButton(queueRow_);
  find_->setObjectName(QStringLiteral("findPrinters"));
  find_->setToolTip(QStringLiteral("Find printers"));
  find_->setAutoRaise(true);
  find_->setIcon(materialIcon(QStringLiteral("refresh"), 22, IconStyle::outlined, palette().color(QPalette::ButtonText)));
  finding_ = new CircularProgressIndicator(20, 2, queueRow_);
  queueLine->addWidget(queue_, 1);
  queueLine->addWidget(find_);
  queueLine->addWidget(finding_);
  column->addWidget(queueRow_);
  connect(find_, &QToolButton::clicked, this, [this] { startSearch(); });
  // textActivated fires only when the user picks an entry, so rebuilding the list in refresh()
  // cannot overwrite the saved queue.
  connect(queue_, &QComboBox::textActivated, this,
          [this](const QString& name) { spawn(container_.notifier(kitchenPrinterQueueProvider)->set(name.trimmed())); });

  addressRow_ = new QWidget(card);
  auto* addressColumn = new QVBoxLayout(addressRow_);
  addressColumn->setContentsMargins(0, 0, 0, 0);
  auto* addressLabel = new QLabel(QStringLiteral("Kitchen printer IP address"), addressRow_);
  setInputLabel(addressLabel);
  address_ = new QLineEdit(addressRow_);
  address_->setObjectName(QStringLiteral("kitchenAddress"));
  address_->setPlaceholderText(QStringLiteral("192.168.1.50  (port 9100 by default)"));
  statusNote_ = mutedNote(QStringLiteral("This printer does not answer status: a KOT counts as printed once the "
                                         "printer has taken every byte."),
                          addressRow_);
  statusNote_->setObjectName(QStringLiteral("kitchenStatusNote"));
  slipQuestion_ = new QWidget(addressRow_);
  auto* question = new QHBoxLayout(slipQuestion_);
  question->setContentsMargins(0, 0, 0, 0);
  question->addWidget(mutedNote(QStringLiteral("Did the test slip come out? This printer does not answer status, so "
                                               "only the slip shows that it prints."),
                                slipQuestion_),
                      1);
  slipCameOut_ = new QPushButton(QStringLiteral("The slip came out"), slipQuestion_);
  slipCameOut_->setObjectName(QStringLiteral("testSlipCameOut"));
  slipCameOut_->setAutoDefault(false);
  setButtonKind(slipCameOut_, ButtonKind::outlined);
  question->addWidget(slipCameOut_);
  addressColumn->addWidget(addressLabel);
  addressColumn->addWidget(address_);
  addressColumn->addWidget(statusNote_);
  addressColumn->addWidget(slipQuestion_);
  column->addWidget(addressRow_);
  connect(slipCameOut_, &QPushButton::clicked, this, [this] {
    // From now on its tickets count as printed once it has taken every byte.
    spawn(container_.notifier(kitchenPrinterSilentHostProvider)->set(unanswered_));
    // Cleared after the address has been passed on; the other way round, an empty host would be
    // saved. The refresh then takes the question away.
    unanswered_.clear();
    refresh();
  });
  // textEdited, unlike textChanged, stays silent on setText, so filling the field from the saved
  // address does not save it back. Each keystroke is saved trimmed.
  connect(address_, &QLineEdit::textEdited, this, [this](const QString& typed) {
    addressFilled_ = true;  // from now on the field holds what is typed
    spawn(container_.notifier(kitchenPrinterAddressProvider)->set(typed.trimmed()));
  });

  auto* buttons = new QHBoxLayout;
  test_ = new QPushButton(QStringLiteral("Test KOT"), card);
  test_->setObjectName(QStringLiteral("testKot"));
  test_->setAutoDefault(false);
  test_->setIcon(materialIcon(QStringLiteral("receipt"), 18, IconStyle::outlined, palette().color(QPalette::ButtonText)));
  setButtonKind(test_, ButtonKind::outlined);
  display_ = new QPushButton(QStringLiteral("Open kitchen display"), card);
  display_->setObjectName(QStringLiteral("openKitchenDisplay"));
  display_->setAutoDefault(false);
  display_->setIcon(materialIcon(QStringLiteral("soup_kitchen"), 18, IconStyle::outlined,
                                 palette().color(QPalette::ButtonText)));
  for (QPushButton* button : {test_, display_}) button->setStyleSheet(QStringLiteral("padding: 8px 14px;"));
  buttons->addWidget(test_);
  buttons->addWidget(display_);
  buttons->addStretch();
  column->addLayout(buttons);
  // The button is also disabled during a test; the flag keeps a second test from starting beside
  // the first.
  connect(test_, &QPushButton::clicked, this, [this] {
    if (!testing_) spawn(sendTestKot(this, &container_));
  });
  connect(display_, &QPushButton::clicked, this, [this] { container_.read(goRouterProvider)->push(kitchenLocation()); });
  column->addWidget(mutedNote(QStringLiteral("Kitchen display on a tablet or TV: scan the \"Kitchen display\" QR on "
                                             "Settings → Restaurant → Waiter phones."),
                              card));

  // Draws the current settings before the listeners take over, and needs all the widgets above to
  // exist.
  refresh();
  // The callbacks capture the bare card pointer, so each subscription is tied to the card's
  // lifetime.
  keepUntilDestroyed(this, container_.listen(kitchenPrinterModeProvider, [this](KitchenPrinterMode) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(kitchenPrinterQueueProvider, [this](const QString&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(kitchenPrinterAddressProvider, [this](const QString&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(kitchenPrinterSilentHostProvider, [this](const QString&) { refresh(); }));
}

QString KitchenPrinterCard::destinationText() const { return destination_->text(); }

// isVisibleTo asks whether the note would show if the card did, so the answer holds before the
// card is on screen. It also counts the address row: in the other modes that row is hidden and the
// result is empty.
QString KitchenPrinterCard::statusNote() const { return statusNote_->isVisibleTo(this) ? statusNote_->text() : QString(); }

// Redraws the card from the providers and its own flags. It saves nothing, so it can be called
// after any change, and has to be called by hand after a change to a flag, found_ or unanswered_,
// which have no listener.
void KitchenPrinterCard::refresh() {
  const KitchenPrinterMode mode = container_.read(kitchenPrinterModeProvider);
  const QString queue = container_.read(kitchenPrinterQueueProvider);
  const QString address = container_.read(kitchenPrinterAddressProvider);
  destination_->setText(QStringLiteral("Where KOTs print: ") + kitchenDestination(mode, queue, address));
  for (const auto& [choice, radio] : options_) radio->setChecked(choice == mode);
  queueRow_->setVisible(mode == KitchenPrinterMode::system);
  addressRow_->setVisible(mode == KitchenPrinterMode::network);
  statusNote_->setVisible(kitchenPrinterIsSilent(container_));
  slipQuestion_->setVisible(!unanswered_.isEmpty() && unanswered_ == address.trimmed() &&
                            !kitchenPrinterIsSilent(container_));
  // Filled once from what was saved (it may arrive after the card shows); what is typed later stays.
  if (!addressFilled_ && !address.isEmpty()) {
    // Typing sets this flag as well. Otherwise the trimmed value coming back from the provider
    // would replace the text and move the cursor while the user types.
    addressFilled_ = true;
    address_->setText(address);
  }
  {
    // Clearing and refilling changes the current index several times; none of those steps should
    // look like a choice.
    const QSignalBlocker quiet(queue_);
    queue_->clear();
    queue_->addItems(found_);
    // Set after the items, since adding to an empty list can select its first entry. A saved queue
    // that was not found gives -1, so nothing is selected and the placeholder below shows its name
    // instead.
    queue_->setCurrentIndex(static_cast<int>(found_.indexOf(queue)));
    queue_->setPlaceholderText(queue.isEmpty() ? QStringLiteral("Choose the kitchen printer") : queue);
  }
  find_->setVisible(!searching_);
  finding_->setVisible(searching_);
  test_->setEnabled(!testing_);
}

// Saves the mode; the rows follow when the provider's listener calls refresh(). Printers are
// looked up by themselves only while none are known, so coming back to this mode with a filled
// list does not search again.
void KitchenPrinterCard::choose(KitchenPrinterMode mode) {
  spawn(container_.notifier(kitchenPrinterModeProvider)->setMode(mode));
  if (mode == KitchenPrinterMode::system && found_.isEmpty()) startSearch();
}

// Does nothing while a search runs, so searches_ counts searches started and not clicks. The flag
// is set before refresh() so that the spinner replaces the button at once.
void KitchenPrinterCard::startSearch() {
  if (searching_) return;
  searching_ = true;
  ++searches_;
  refresh();
  spawn(findPrinters(this, &container_));
}

// Static, with the card as a QPointer, because the card can be destroyed during the wait. After
// it, nothing of the card may be touched before the null check.
Task<void> KitchenPrinterCard::findPrinters(QPointer<KitchenPrinterCard> self, ProviderContainer* container) {
  const QStringList queues = co_await container->read(printerServiceProvider)->getUsbPrinters();
  if (!self) co_return;
  // The list and the flag change before refresh(), which rebuilds the combo box from found_ and
  // swaps the spinner back for the button.
  self->found_ = queues;
  self->searching_ = false;
  self->refresh();
}

// Prints a one-line slip through the same service as the real tickets and reports the outcome. It
// uses the card before the first wait, so it must be started with a live one.
Task<void> KitchenPrinterCard::sendTestKot(QPointer<KitchenPrinterCard> self, ProviderContainer* container) {
  self->testing_ = true;
  self->refresh();
  const std::vector<CartItem> lines{
      CartItem{.item = customCartItem(-1, QStringLiteral("Test item"), 0), .quantity = 1, .priceIncludesTax = false}};
  // The exception is kept and not handled in the catch block, so success and failure share the
  // null check, the messages and the reset of testing_ below.
  std::exception_ptr failure;
  KitchenDelivery delivery;
  try {
    Task<KitchenDelivery> printing = container->read(kotPrintServiceProvider)
                                         ->printCart(lines, QStringLiteral("Test"), QStringLiteral("TEST KOT"),
                                                     KotSlipDetails{.testsPrinterStatus = true});
    delivery = co_await std::move(printing);
  } catch (...) {
    failure = std::current_exception();
  }
  // With the card gone there is no state left to update, and no message is shown either.
  if (!self) co_return;
  const KitchenPrinterMode mode = container->read(kitchenPrinterModeProvider);
  const QString destination = kitchenDestination(mode, container->read(kitchenPrinterQueueProvider),
                                                 container->read(kitchenPrinterAddressProvider));
  // Every finished test drops the earlier question; only the branch without a status answer asks
  // it again.
  self->unanswered_.clear();
  if (failure) {
    static const QRegularExpression exceptionPrefix(QStringLiteral("^Exception: "));
    // The prefix is cut for the reader: "Exception: timed out" becomes "Test KOT failed: timed
    // out".
    showAppSnackBar(QStringLiteral("Test KOT failed: ") + errorText(failure).remove(exceptionPrefix), kTestKotRed);
  } else if (delivery.answersStatus == false) {
    // Taken is not printed: a printer that never reads takes a slip this small all the same.
    self->unanswered_ = container->read(kitchenPrinterAddressProvider).trimmed();
    showAppSnackBar(QStringLiteral("Test KOT not confirmed: the printer at %1 took it but does not answer status. "
                                   "Check that the slip came out.")
                        .arg(destination),
                    kTableActionOrange);
  } else if (mode == KitchenPrinterMode::none) {
    // The delivery raised no error in this mode, yet saying "sent" would be wrong, so it is told
    // apart from the last case.
    showAppSnackBar(QStringLiteral("Kitchen display only — nothing to print"), kTableActionGreen);
  } else {
    // A false answersStatus was dealt with above, so the promise of confirmation is added only
    // when the printer did answer; otherwise the text just says where the slip went.
    showAppSnackBar(QStringLiteral("Test KOT sent to ") + destination +
                        (delivery.answersStatus ? QStringLiteral(" — the printer confirms each KOT it prints")
                                                : QString()),
                    kTableActionGreen);
  }
  // Every outcome with a live card ends here. The refresh enables the button again and shows the
  // slip question if unanswered_ was set.
  self->testing_ = false;
  self->refresh();
}

}  // namespace morvado

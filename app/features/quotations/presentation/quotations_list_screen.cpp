/*
 * Shows the open estimates as a column of cards and lets each be opened in the register or
 * deleted. Three parts share the space under the header: a note for loading and errors, the empty
 * state and the list. A reload shows the note and starts a numbered read; the read then either
 * writes its error there or rebuilds the cards. The cards refer to their estimates by position, so
 * the kept estimates and the cards are replaced together. Reads and deletions run as coroutines
 * that may outlast the screen, so they hold it by a guarded pointer and test that after each wait.
 */
#include "features/quotations/presentation/quotations_list_screen.h"

#include "core/l10n/currency_notifier.h"
#include "core/logging/error_text.h"
#include "core/utils/currency.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/card.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/damped_scroll_view.h"
#include "core/widgets/list_screen_frame.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/quotations/data/quotation_repository.h"
#include "features/settings/data/customer_module_settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr double kEstimatesWheelStep = 80;
constexpr int kEstimatesEmptyWidth = 400;

// Formats in English whatever the system's language, and drops the time of day: 5 March 2024,
// 18:30 becomes "Mar 5, 2024".
QString estimateDay(const QDateTime& date) {
  return QLocale(QLocale::English).toString(date.date(), QStringLiteral("MMM d, yyyy"));
}

// The button has an icon and no text, so the tooltip is its only wording.
QPushButton* estimatesBarButton(const QString& icon, const QString& tooltip, QWidget* parent) {
  auto* button = new QPushButton(materialIcon(icon, 20, IconStyle::outlined, QColor(0x61, 0x61, 0x61)), QString(), parent);
  button->setFlat(true);
  button->setToolTip(tooltip);
  return button;
}

}  // namespace

// Builds the note, the empty state and the list once, each with stretch 1 in the same column.
// Later calls only switch their visibility, and a hidden widget takes no room in a Qt layout, so
// the visible one fills the space.
QuotationsListScreen::QuotationsListScreen(ProviderContainer& container, QuotationsListNavigation navigation,
                                           QWidget* parent)
    : QWidget(parent), container_(container), navigation_(std::move(navigation)) {
  ListScreenFrame frame(this);
  QVBoxLayout* outer = frame.layout();
  frame.addHeader(QStringLiteral("Estimates"), 8);
  create_ = frame.addHeaderButton(QStringLiteral("add"), QStringLiteral("Create"));
  customers_ = estimatesBarButton(QStringLiteral("people"), QStringLiteral("Customer management"), this);
  refresh_ = estimatesBarButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), this);
  frame.addToHeader(customers_);
  frame.addToHeader(refresh_);

  state_ = centredNote(QString(), this);
  outer->addWidget(state_, 1);

  empty_ = new QWidget(this);
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->addStretch();
  auto* emptyBox = new QWidget(empty_);
  emptyBox->setMaximumWidth(kEstimatesEmptyWidth);
  auto* box = new QVBoxLayout(emptyBox);
  box->setSpacing(8);
  box->addWidget(new MaterialIcon(QStringLiteral("description"), 48, IconStyle::outlined, emptyBox), 0, Qt::AlignHCenter);
  auto* emptyTitle = new QLabel(QStringLiteral("No estimates yet"), emptyBox);
  setTextStyle(emptyTitle, TextStyle::titleMedium);
  emptyTitle->setAlignment(Qt::AlignCenter);
  auto* emptyText = new QLabel(
      QStringLiteral("Build a quote with products, customer details, and expiry — separate from the billing register."),
      emptyBox);
  emptyText->setWordWrap(true);
  emptyText->setAlignment(Qt::AlignCenter);
  auto* emptyCreate = new QPushButton(QStringLiteral("Create estimate"), emptyBox);
  setButtonKind(emptyCreate, ButtonKind::filled);
  box->addWidget(emptyTitle);
  box->addWidget(emptyText);
  box->addWidget(emptyCreate);
  // Centred by stretches, not by alignment: an aligned box is laid out at its hint, too short for the wrapped text.
  auto* centred = new QHBoxLayout;
  centred->addStretch(1);
  // The stretch of 400 against 1 on either side gives the box nearly all the width until it
  // reaches its maximum of 400; the side stretches then share what is left. In a row 800 wide the
  // box gets 400 and each side about 200, while in a narrow window the box shrinks and its text
  // wraps.
  centred->addWidget(emptyBox, kEstimatesEmptyWidth);
  centred->addStretch(1);
  emptyColumn->addLayout(centred);
  emptyColumn->addStretch();
  outer->addWidget(empty_, 1);

  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 8, 24, 20);
  column->setSpacing(10);
  auto* head = new QHBoxLayout;
  auto* openTitle = new QLabel(QStringLiteral("Open estimates"), page);
  setTextStyle(openTitle, TextStyle::titleMedium);
  count_ = new QLabel(page);
  count_->setStyleSheet(QStringLiteral("background: #E3F2FD; color: #1565C0; border-radius: 8px; padding: 0 8px;"));
  head->addWidget(openTitle);
  head->addWidget(count_);
  head->addStretch();
  column->addLayout(head);
  // Stays empty until showEstimates adds the cards. The stretch that follows it in the column
  // keeps a short list at the top instead of spreading the cards over the height.
  list_ = new QVBoxLayout;
  list_->setSpacing(8);
  column->addLayout(list_);
  column->addStretch();
  listPart_ = new DampedScrollView(page, kEstimatesWheelStep, nullptr, this);
  outer->addWidget(listPart_, 1);

  QPushButton* fab = frame.addFootButton(QStringLiteral("add"), QStringLiteral("Create estimate"));

  // Shared by the header button, the empty state's button and the foot button. The callback may be
  // empty, as in the screenshot registration below, and calling an empty std::function throws,
  // hence the test.
  auto create = [this] {
    if (navigation_.createEstimate) navigation_.createEstimate();
  };
  connect(create_, &QPushButton::clicked, this, create);
  connect(emptyCreate, &QPushButton::clicked, this, create);
  connect(fab, &QPushButton::clicked, this, create);
  connect(refresh_, &QPushButton::clicked, this, &QuotationsListScreen::reload);
  connect(customers_, &QPushButton::clicked, this, [this] {
    // Read at the click and not when the screen is built, so a change of the setting counts at
    // once for a screen that is already open.
    if (!container_.read(customerModuleVisibleProvider)) {
      showAppSnackBar(QStringLiteral("Customer module is off. Enable it in Settings → Billing."), QColor(0x32, 0x32, 0x32));
      return;
    }
    if (navigation_.customers) navigation_.customers();
  });
  // The count itself is ignored; its change is the signal to read again. This and the first reload
  // come last in the constructor because reload uses the note, the empty state and the list, which
  // must exist by then.
  savedWatch_ = container_.listen(savedEstimatesProvider, [this](int) { reload(); });
  reload();
}

// Hides the old result at once and starts a new read without waiting for it. Calls may overlap: if
// Refresh is pressed twice after the first load, reads 2 and 3 are under way, generation_ is 3,
// and whatever read 2 brings is dropped, even if it finishes last.
void QuotationsListScreen::reload() {
  state_->setText(QStringLiteral("Loading…"));
  state_->setVisible(true);
  empty_->setVisible(false);
  listPart_->setVisible(false);
  spawn(read(QPointer(this), ++generation_));
}

// Static, with the guarded pointer taken by value, so that the coroutine keeps its own copy and
// can notice that the screen was destroyed while the database was working.
Task<void> QuotationsListScreen::read(QPointer<QuotationsListScreen> self, int generation) {
  std::vector<Quotation> estimates;
  // Kept for later instead of being shown in the handler, so that the one check below covers both
  // outcomes: an outdated read shows neither its rows nor its error.
  std::exception_ptr failure;
  try {
    estimates = co_await self->container_.read(quotationRepositoryProvider)->listOpenQuotations();
  } catch (...) {
    failure = std::current_exception();
  }
  // The pointer is tested first because generation_ is read through it.
  if (!self || generation != self->generation_) co_return;
  if (failure) {
    // Only the text changes here: reload has already made the note visible and hidden the other
    // two parts.
    self->state_->setText(QStringLiteral("Error: ") + errorText(failure));
    co_return;
  }
  self->showEstimates(estimates);
}

// Replaces everything that depends on the last read. estimates_, cards_ and cardTexts_ run
// parallel, so position 2 means the same estimate in all three; a change that skips or reorders
// cards must do the same to the other two.
void QuotationsListScreen::showEstimates(const std::vector<Quotation>& estimates) {
  estimates_ = estimates;
  state_->setVisible(false);
  empty_->setVisible(estimates.empty());
  listPart_->setVisible(!estimates.empty());
  count_->setText(QString::number(estimates.size()));
  clearListRows(list_);
  cardTexts_.clear();
  cards_.clear();
  // Read once for the whole rebuild, so all cards carry the same symbol. The screen does not
  // listen to this provider; a changed currency appears with the next reload.
  const QString symbol = container_.read(currencyProvider);
  for (std::size_t index = 0; index < estimates.size(); ++index) {
    const Quotation& estimate = estimates[index];
    // The creation date goes in first and unconditionally, which is why facts.front() further down
    // can be used without a check and is the "Created" line. Customer and expiry are left out when
    // missing, so no blank lines or separators appear.
    QStringList facts{QStringLiteral("Created ") + estimateDay(estimate.createdAt)};
    if (estimate.customerName && !estimate.customerName->isEmpty()) facts << *estimate.customerName;
    const QString validUntil =
        estimate.validUntil ? QStringLiteral("Valid until ") + estimateDay(*estimate.validUntil) : QString();
    if (!validUntil.isEmpty()) facts << validUntil;
    const QString total = symbol + formatAmountDecimals(estimate.totalAmount);

    const auto [card, line] = makeListRow(QStringLiteral("estimateCard"), listPart_);
    line->addWidget(new MaterialIcon(QStringLiteral("description"), 24, IconStyle::outlined, card));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* titleLabel = new QLabel(estimate.title, card);
    titleLabel->setWordWrap(true);
    setTextStyle(titleLabel, TextStyle::titleSmall);
    texts->addWidget(titleLabel);
    texts->addWidget(new QLabel(facts.front(), card));
    if (estimate.customerName && !estimate.customerName->isEmpty()) texts->addWidget(new QLabel(*estimate.customerName, card));
    if (!validUntil.isEmpty()) {
      auto* valid = new QLabel(validUntil, card);
      valid->setStyleSheet(QStringLiteral("color: #E65100;"));
      texts->addWidget(valid);
    }
    auto* open = new QLabel(QStringLiteral("Open"), card);
    open->setStyleSheet(QStringLiteral("background: #C8E6C9; color: #1B5E20; border-radius: 6px; padding: 0 6px;"));
    texts->addWidget(open, 0, Qt::AlignLeft);
    line->addLayout(texts, 1);
    auto* totalLabel = new QLabel(total, card);
    setTextStyle(totalLabel, TextStyle::titleSmall);
    line->addWidget(totalLabel);
    auto* more = new QToolButton(card);
    more->setIcon(materialIcon(QStringLiteral("more_vert"), 20, IconStyle::outlined, QColor(0x61, 0x61, 0x61)));
    more->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(more);
    // The actions capture the position and not the estimate. It stays right because the cards are
    // rebuilt whenever estimates_ is replaced, and the called methods check it against the current
    // size.
    connect(menu->addAction(QStringLiteral("Open in register")), &QAction::triggered, this,
            [this, index] { openInRegister(index); });
    connect(menu->addAction(QStringLiteral("Delete")), &QAction::triggered, this, [this, index] { confirmDelete(index); });
    more->setMenu(menu);
    line->addWidget(more);
    fitListRowHeight(card);
    connect(card, &QPushButton::clicked, this, [this, index] { openInRegister(index); });
    list_->addWidget(card);
    cards_.push_back(card);
    // The same facts as on the card, as one line of text. "Office snacks", created on 5 March 2024
    // without customer or expiry, gives "Office snacks | Created Mar 5, 2024 | " followed by the
    // total.
    cardTexts_ << estimate.title + QStringLiteral(" | ") + facts.join(QStringLiteral(" · ")) + QStringLiteral(" | ") + total;
  }
}

// Gives "Loading…" while a read runs and an empty string when the list is showing. isVisible()
// also needs the parents to be shown, so a screen that is not on display yields an empty string
// too.
QString QuotationsListScreen::stateText() const {
  if (state_->isVisible()) return state_->text();
  return empty_->isVisible() ? QStringLiteral("No estimates yet") : QString();
}

QString QuotationsListScreen::countText() const { return listPart_->isVisible() ? count_->text() : QString(); }

// A position past the end does nothing, and neither does a missing callback.
void QuotationsListScreen::openInRegister(std::size_t index) {
  if (index < estimates_.size() && navigation_.openInRegister) navigation_.openInRegister(estimates_[index].id);
}

void QuotationsListScreen::confirmDelete(std::size_t index) {
  // The estimate is copied into the coroutine. A reload may replace estimates_ while the dialog is
  // open, and the same position could then mean another estimate; with the copy, the one named in
  // the question is the one deleted.
  if (index < estimates_.size()) spawn(deleteEstimate(QPointer(this), estimates_[index]));
}

Task<void> QuotationsListScreen::deleteEstimate(QPointer<QuotationsListScreen> self, Quotation estimate) {
  const bool confirmed = co_await askToConfirm(
      self.data(), {.objectName = QStringLiteral("deleteEstimateDialog"),
                    .title = QStringLiteral("Delete estimate"),
                    .text = QStringLiteral("Remove \"") + estimate.title + QStringLiteral("\"? This cannot be undone."),
                    .confirm = QStringLiteral("Delete")});
  // The screen may have gone while the dialog was waiting for an answer, so it is tested before
  // its container is used.
  if (!self || !confirmed) co_return;
  co_await self->container_.read(quotationRepositoryProvider)->deleteOpen(estimate.id);
  // The deletion is another wait, so the earlier test no longer holds and has to be repeated
  // before the reload.
  if (!self) co_return;
  self->reload();
  showAppSnackBar(QStringLiteral("Estimate deleted"), QColor(0x32, 0x32, 0x32));
}

namespace {

// Fills the list with two estimates that between them show both forms of a card: one with customer
// and expiry, one with neither. The screen is reloaded explicitly because these inserts bypass
// savedEstimatesProvider, which would otherwise trigger it.
Task<void> addSampleEstimates(ProviderContainer* container, QPointer<QuotationsListScreen> screen) {
  const std::shared_ptr<QuotationRepository> estimates = container->read(quotationRepositoryProvider);
  // Taken from the clock provider and not from the system, so the expiry seven days ahead follows
  // whatever clock the container supplies.
  const QDateTime now = container->read(clockProvider)->now();
  co_await estimates->insertQuotation({.title = QStringLiteral("Wedding lunch, 150 plates"),
                                       .customerName = QStringLiteral("Asha Ramesh"),
                                       .validUntil = now.addDays(7),
                                       .totalAmount = Money::fromPaise(12'345'650)});
  co_await estimates->insertQuotation({.title = QStringLiteral("Office snacks"), .totalAmount = Money::fromPaise(123'450)});
  if (screen) screen->reload();
  co_await estimates->listOpenQuotations();
}

// Registers the screen under "estimates" with empty navigation, so its buttons lead nowhere. The
// returned function adds the samples when it is called, after the screen has been built.
const ShotRegistration kEstimatesShot{"estimates", [](ProviderContainer& c, const ShotOptions&) {
                                        auto* screen = new QuotationsListScreen(c, {});
                                        return ShotSubject{screen, [container = &c, screen = QPointer(screen)] {
                                                             return addSampleEstimates(container, screen);
                                                           }};
                                      }};

}  // namespace

// Starts at 0 and is raised by the create route when an estimate was saved; the list listens to
// it.
const StateProvider<int> savedEstimatesProvider{"savedEstimatesProvider", [](Ref&) { return 0; }};

}  // namespace morvado

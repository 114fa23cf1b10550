/*
 * Shows customers as a column of clickable cards, read page by page and filtered by the shared
 * search text. The constructor builds the fixed widgets once; after that the state fields are
 * changed first and showList() redraws cards, note and subtitle from them. refresh() starts over
 * with a new generation number and readFirstPage(), while scrolling leads through
 * loadMoreNearTheEnd() to readNextPage(), which appends. Both reads are coroutines that drop their
 * result if the screen is gone or its generation has moved on. A sample screen with three
 * customers is registered as well.
 */
#include "features/customers/presentation/customer_list_screen.h"

#include "core/l10n/currency_notifier.h"
#include "core/logging/error_text.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/card.h"
#include "core/widgets/list_screen_frame.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/customers/data/customer_repository.h"
#include "features/customers/presentation/customer_display.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace morvado {

namespace {

// A next page is read once the list is scrolled this near its end.
constexpr int kCustomerPageAhead = 240;

}  // namespace

CustomerListScreen::CustomerListScreen(ProviderContainer& container, CustomerListNavigation navigation,
                                       QWidget* parent)
    : QWidget(parent), container_(container), navigation_(std::move(navigation)) {
  ListScreenFrame frame(this);
  auto* head = new QVBoxLayout;
  head->setContentsMargins(24, 20, 24, 8);
  head->setSpacing(4);
  auto* title = new QLabel(QStringLiteral("Customers"), this);
  setTextStyle(title, TextStyle::headlineSmall);
  subtitle_ = new QLabel(QStringLiteral("Manage your customer base"), this);
  setTextStyle(subtitle_, TextStyle::bodyMedium);
  head->addWidget(title);
  head->addWidget(subtitle_);
  // The field takes the stored search text before textChanged is connected, so restoring it does
  // not write the provider again.
  search_ = new QLineEdit(container_.read(customerSearchQueryProvider), this);
  search_->setPlaceholderText(QStringLiteral("Search by name or phone..."));
  search_->setClearButtonEnabled(true);
  search_->addAction(materialIcon(QStringLiteral("search"), 18, IconStyle::outlined, QColor(0x75, 0x75, 0x75)),
                     QLineEdit::LeadingPosition);
  head->addWidget(search_);
  frame.layout()->addLayout(head);

  QVBoxLayout* column = frame.addScrollPage(12, {24, 8, 24, 20});
  scroll_ = frame.scrollArea();
  QWidget* page = frame.page();
  state_ = centredNote(QString(), page);
  column->addWidget(state_);
  retry_ = new QPushButton(QStringLiteral("Retry"), page);
  setButtonKind(retry_, ButtonKind::outlined);
  column->addWidget(retry_, 0, Qt::AlignHCenter);
  // The cards get a layout of their own inside the column, so clearing the rows leaves the note,
  // the Retry button and the spinner in place.
  list_ = new QVBoxLayout;
  list_->setSpacing(12);
  column->addLayout(list_);
  moreSpinner_ = new QLabel(QStringLiteral("Loading…"), page);
  moreSpinner_->setAlignment(Qt::AlignCenter);
  column->addWidget(moreSpinner_);
  column->addStretch();

  add_ = frame.addFootButton(QStringLiteral("person_add"), QStringLiteral("Add Customer"));

  connect(search_, &QLineEdit::textChanged, this,
          [this](const QString& text) { container_.notifier(customerSearchQueryProvider)->set(text); });
  // The reload hangs on the provider and not on the text field, so a query set from elsewhere
  // reloads the list too.
  searchWatch_ = container_.listen(customerSearchQueryProvider, [this](const QString&) { refresh(); });
  connect(retry_, &QPushButton::clicked, this, &CustomerListScreen::refresh);
  connect(add_, &QPushButton::clicked, this, [this] {
    if (navigation_.addCustomer) navigation_.addCustomer();
  });
  // Near the end is judged on the list as laid out: the range follows a page's cards once they are laid out, the
  // value follows the user's scrolling.
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &CustomerListScreen::loadMoreNearTheEnd);
  connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &CustomerListScreen::loadMoreNearTheEnd);
  // This comes last because refresh() calls showList() at once, which touches nearly all the
  // widgets made above.
  refresh();
}

// The first show is skipped because the constructor has already started a read; without the flag
// the first page would be read twice.
void CustomerListScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Back from a customer's page or the form: what changed there shows.
  if (shownOnce_) refresh();
  shownOnce_ = true;
}

void CustomerListScreen::refresh() {
  // Raising the number disowns any read still running, of a first or a next page: it compares its
  // own number after the await and leaves without touching the screen.
  const int generation = ++generation_;
  loading_ = true;
  // A disowned next-page read returns before it clears this flag, so it is cleared here; otherwise
  // paging would stay blocked after the refresh.
  loadingMore_ = false;
  error_.clear();
  loaded_.clear();
  showList();
  spawn(readFirstPage(QPointer(this), generation, container_.read(customerSearchQueryProvider)));
}

// Runs on scrolling and on changes of the scroll range, so it is called often and must be cheap to
// refuse. One read runs at a time, and after a failed first page nothing more is read until a
// refresh clears the error.
void CustomerListScreen::loadMoreNearTheEnd() {
  if (loading_ || loadingMore_ || !error_.isEmpty()) return;
  // With 95 customers and pages of 40, reads start at offsets 40 and 80; the last brings 15, and
  // 95 loaded rows end the paging.
  if (static_cast<std::int64_t>(loaded_.size()) >= total_) return;
  const QScrollBar* bar = scroll_->verticalScrollBar();
  // With a maximum of 1000, a value of 760 returns and 761 reads on. A list that fits its window
  // has a maximum of 0 and passes at once, so short pages fill up without any scrolling.
  if (bar->value() <= bar->maximum() - kCustomerPageAhead) return;
  // Set before the spinner is shown: the spinner can change the scroll range, which calls this
  // method again. The spinner is switched directly because showList() would rebuild the cards.
  loadingMore_ = true;
  moreSpinner_->setVisible(true);
  spawn(readNextPage(QPointer(this), generation_, container_.read(customerSearchQueryProvider),
                     static_cast<int>(loaded_.size())));
}

// Static, with a QPointer in place of this, because the screen may be destroyed while a query is
// awaited. On success it replaces the rows and the total together, on failure it sets the error
// text; either way showList() draws the outcome.
Task<void> CustomerListScreen::readFirstPage(QPointer<CustomerListScreen> self, int generation, QString search) {
  // Taken before the first await and held as a shared pointer, so the second query needs nothing
  // from the screen.
  const std::shared_ptr<CustomerRepository> customers = self->container_.read(customerRepositoryProvider);
  std::int64_t total = 0;
  std::vector<Customer> page;
  // The exception is kept until after the generation check, so a failure of an outdated read is
  // dropped instead of replacing the newer state.
  std::exception_ptr failure;
  try {
    total = co_await customers->countCustomers(search);
    page = co_await customers->listCustomersPage(kPageSize, 0, search);
  } catch (...) {
    failure = std::current_exception();
  }
  // Only the newest refresh counts.
  if (!self || generation != self->generation_) co_return;
  self->loading_ = false;
  if (failure) {
    self->error_ = errorText(failure);
  } else {
    self->total_ = total;
    self->loaded_ = std::move(page);
  }
  self->showList();
}

// Appends one page at the given offset. A failure here keeps the rows already shown and is
// reported in a snack bar, while a failed first page takes over the whole list through error_.
Task<void> CustomerListScreen::readNextPage(QPointer<CustomerListScreen> self, int generation, QString search,
                                            int offset) {
  std::vector<Customer> page;
  std::exception_ptr failure;
  try {
    page = co_await self->container_.read(customerRepositoryProvider)->listCustomersPage(kPageSize, offset, search);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || generation != self->generation_) co_return;
  self->loadingMore_ = false;
  if (failure) {
    showAppSnackBar(QStringLiteral("Could not load more: ") + errorText(failure), QColor(0xC6, 0x28, 0x28));
  } else {
    // The total is not read again here; the count from the first page decides until the next
    // refresh whether more rows are due.
    self->loaded_.insert(self->loaded_.end(), page.begin(), page.end());
  }
  self->showList();
}

// Redraws everything that depends on the state, in a fixed order of precedence: loading, then
// error, then no customers, then the cards. Set the fields first and call this afterwards.
void CustomerListScreen::showList() {
  // total_ still holds the previous count during a refresh, so the number is left out while
  // loading.
  subtitle_->setText(QStringLiteral("Manage your customer base") +
                     (total_ >= 1 && !loading_ ? QStringLiteral(" (%1)").arg(total_) : QString()));
  clearListRows(list_);
  cardTexts_.clear();
  // These pointers refer to the rows just cleared, so they must go in the same step.
  cards_.clear();
  retry_->setVisible(!loading_ && !error_.isEmpty());
  moreSpinner_->setVisible(loadingMore_);
  if (loading_) {
    state_->setText(QStringLiteral("Loading…"));
    state_->setVisible(true);
    return;
  }
  if (!error_.isEmpty()) {
    state_->setText(QStringLiteral("Error: ") + error_);
    state_->setVisible(true);
    return;
  }
  if (loaded_.empty()) {
    state_->setText(QStringLiteral("No customers yet\nAdd your first customer to get started"));
    state_->setVisible(true);
    return;
  }
  state_->setVisible(false);
  const QString symbol = container_.read(currencyProvider);
  for (const Customer& customer : loaded_) {
    const QString initials = customerInitials(customer.name);
    const QString spend = symbol + indianGroupedAmount(Money::fromRupees(customer.totalSpend));
    // Gives "0 visits", "1 visit" and "2 visits".
    const QString visits =
        QStringLiteral("%1 visit%2").arg(customer.visitCount).arg(customer.visitCount == 1 ? QString() : QStringLiteral("s"));
    const auto [card, line] = makeListRow(QStringLiteral("customerCard"), scroll_->widget());
    auto* avatar = new QLabel(initials, card);
    avatar->setFixedSize(40, 40);
    avatar->setAlignment(Qt::AlignCenter);
    // The radius is half of the 40 pixel side, which makes the label a circle.
    avatar->setStyleSheet(QStringLiteral("background: #E3F2FD; color: #1565C0; border-radius: 20px;"));
    line->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = new QLabel(customer.name, card);
    setTextStyle(name, TextStyle::titleSmall);
    texts->addWidget(name);
    texts->addWidget(new QLabel(customer.phone, card));
    line->addLayout(texts, 1);
    auto* figures = new QVBoxLayout;
    figures->setSpacing(0);
    auto* spendLabel = new QLabel(spend, card);
    spendLabel->setAlignment(Qt::AlignRight);
    setTextStyle(spendLabel, TextStyle::titleSmall);
    auto* visitsLabel = new QLabel(visits, card);
    visitsLabel->setAlignment(Qt::AlignRight);
    setTextStyle(visitsLabel, TextStyle::bodySmall);
    figures->addWidget(spendLabel);
    figures->addWidget(visitsLabel);
    line->addLayout(figures);
    line->addWidget(new MaterialIcon(QStringLiteral("chevron_right"), 20, IconStyle::outlined, card));
    fitListRowHeight(card);
    // The id is copied because the loop variable refers into loaded_, whose storage changes when a
    // page is appended or a refresh clears it.
    connect(card, &QPushButton::clicked, this, [this, id = customer.id] {
      if (navigation_.openCustomer) navigation_.openCustomer(id);
    });
    list_->addWidget(card);
    // Shown at once, not a turn later as the layout would: a layout pass without them measures an empty list, which
    // throws the user back to the top and reads as near the end.
    card->show();
    cards_.push_back(card);
    cardTexts_ << QStringList{initials, customer.name, customer.phone, spend, visits}.join(QStringLiteral(" | "));
  }
}

QString CustomerListScreen::subtitleText() const { return subtitle_->text(); }

// isVisible() is also false while the screen itself is not shown, so the text then comes back
// empty even if a note is set.
QString CustomerListScreen::stateText() const { return state_->isVisible() ? state_->text() : QString(); }

namespace {

// Fills the database after the screen was built, which is why the screen has to be refreshed once
// the customers are in. The result of the closing count is not used; awaiting it keeps the task
// running for one more query after the refresh was started.
Task<void> addSampleCustomers(ProviderContainer* container, QPointer<CustomerListScreen> screen) {
  const std::shared_ptr<CustomerRepository> customers = container->read(customerRepositoryProvider);
  const std::int64_t asha =
      co_await customers->create({.name = QStringLiteral("Asha Ramesh"), .phone = QStringLiteral("98400 12345")});
  co_await customers->recordPurchase(asha, 1234567.5);
  co_await customers->create({.name = QStringLiteral("Karthik"), .phone = QStringLiteral("97890 55555")});
  const std::int64_t meena =
      co_await customers->create({.name = QStringLiteral("Meena Sundaram"), .phone = QStringLiteral("94440 11223")});
  co_await customers->recordPurchase(meena, 850);
  if (screen) screen->refresh();
  co_await customers->countCustomers(QString());
}

// The screen gets an empty navigation, which is why its click handlers test each callback before
// calling it.
const ShotRegistration kCustomersShot{"customers", [](ProviderContainer& c, const ShotOptions&) {
                                        auto* screen = new CustomerListScreen(c, {});
                                        return ShotSubject{screen, [container = &c, screen = QPointer(screen)] {
                                                             return addSampleCustomers(container, screen);
                                                           }};
                                      }};

}  // namespace

const StateProvider<QString> customerSearchQueryProvider{"customerSearchQueryProvider",
                                                                [](Ref&) { return QString(); }};

}  // namespace morvado

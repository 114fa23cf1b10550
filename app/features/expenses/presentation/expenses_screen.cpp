/*
 * Shows the expenses of a chosen period with their total and sums by category, and below them the
 * recurring templates. Two subscriptions feed it: inRange_, replaced whenever setRange picks a
 * period, and templates_, set up once in the constructor. Each result redraws its whole part from
 * the rows received, so adding, editing or deleting just writes to the repository and the change
 * comes back through them. The lines kept beside the widgets hold the same content as text. Sample
 * rows and a registration of the screen stand at the end.
 */
#include "features/expenses/presentation/expenses_screen.h"

#include "core/l10n/currency_notifier.h"
#include "core/logging/error_text.h"
#include "core/providers/core_providers.h"
#include "core/widgets/card.h"
#include "core/widgets/list_screen_frame.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "domain/money.h"
#include "features/expenses/data/expense_repository.h"
#include "features/expenses/presentation/expense_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace morvado {

namespace {

const QString kExpenseSeparator = QStringLiteral(" • ");
const QString kExpenseRed = QStringLiteral("#C62828");

QString expenseDay(const QDateTime& date) {
  return QLocale(QLocale::English).toString(date.date(), QStringLiteral("dd MMM yyyy"));
}

// An expense without a description goes by its category.
QString expenseTitle(const Expense& expense) {
  return expense.description.isEmpty() ? expense.category : expense.description;
}

struct CategorySum {
  QString category;
  Money amount;
};

// Largest first; equal sums keep the order their categories first occur in.
std::vector<CategorySum> sumsByCategory(const std::vector<Expense>& expenses) {
  // Grows in order of first occurrence: Rent 100, Supplies 40, Rent 50 gives Rent 150, Supplies
  // 40.
  std::vector<CategorySum> sums;
  for (const Expense& expense : expenses) {
    auto found = std::find_if(sums.begin(), sums.end(),
                              [&](const CategorySum& sum) { return sum.category == expense.category; });
    // insert may move the vector's storage, so found is taken afresh from what it returns.
    if (found == sums.end()) found = sums.insert(sums.end(), {expense.category, Money()});
    found->amount += Money::fromRupees(expense.amount);
  }
  // std::sort would give no promise on the order of equal sums.
  std::stable_sort(sums.begin(), sums.end(),
                   [](const CategorySum& a, const CategorySum& b) { return b.amount < a.amount; });
  return sums;
}

// A row of the list: icon, two lines and the amount, all one button.
QPushButton* expenseRowButton(const QString& icon, const QString& title, const QString& facts, const QString& amount,
                              QWidget* parent) {
  const auto [row, line] = makeListRow(QStringLiteral("expenseRow"), parent, {8, 6, 8, 6});
  line->addWidget(new MaterialIcon(icon, 20, IconStyle::outlined, row));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  auto* titleLabel = new QLabel(title, row);
  setTextStyle(titleLabel, TextStyle::bodyLarge);
  auto* factsLabel = new QLabel(facts, row);
  factsLabel->setWordWrap(true);
  setTextStyle(factsLabel, TextStyle::bodySmall);
  texts->addWidget(titleLabel);
  texts->addWidget(factsLabel);
  // The stretch gives the texts the spare width and so pushes the amount to the right edge.
  line->addLayout(texts, 1);
  auto* amountLabel = new QLabel(amount, row);
  setTextStyle(amountLabel, TextStyle::titleSmall);
  line->addWidget(amountLabel);
  fitListRowHeight(row);
  return row;
}

}  // namespace

ExpensesScreen::ExpensesScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  ListScreenFrame frame(this);
  QVBoxLayout* column = frame.addScrollPage(12, {24, 20, 24, 20});
  QWidget* page = frame.page();
  auto* title = new QLabel(QStringLiteral("Expenses"), page);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);

  auto* chips = new QHBoxLayout;
  chips->setSpacing(8);
  for (ExpenseRange range : kExpenseRanges) {
    auto* chip = new QPushButton(expenseRangeLabel(range), page);
    setButtonKind(chip, ButtonKind::chip);
    chip->setCheckable(true);
    chip->setChecked(range == range_);
    // Captures range by value, as the loop variable is gone when the chip is clicked.
    connect(chip, &QPushButton::clicked, this, [this, range] { setRange(range); });
    chips_[range] = chip;
    chips->addWidget(chip);
  }
  chips->addStretch();
  column->addLayout(chips);

  loading_ = new QProgressBar(page);
  // A range of 0 to 0 makes Qt draw a busy bar with no percentage.
  loading_->setRange(0, 0);
  loading_->setMaximumHeight(4);
  loading_->setTextVisible(false);
  column->addWidget(loading_);
  error_ = new QLabel(page);
  error_->setWordWrap(true);
  error_->setVisible(false);
  column->addWidget(error_);

  // Groups the summary, the empty note and the list, so that showFailure can hide them together.
  // Hidden until the first rows arrive.
  periodPart_ = new QWidget(page);
  auto* period = new QVBoxLayout(periodPart_);
  period->setContentsMargins(0, 0, 0, 0);
  period->setSpacing(12);
  auto* summary = new Card(periodPart_);
  auto* summaryColumn = new QVBoxLayout(summary);
  summaryColumn->setContentsMargins(16, 14, 16, 14);
  totalCaption_ = new QLabel(summary);
  setTextStyle(totalCaption_, TextStyle::titleSmall);
  total_ = new QLabel(summary);
  setTextStyle(total_, TextStyle::headlineMedium);
  total_->setStyleSheet(QStringLiteral("color: %1;").arg(kExpenseRed));
  summaryColumn->addWidget(totalCaption_);
  summaryColumn->addWidget(total_);
  categories_ = new QVBoxLayout;
  categories_->setSpacing(2);
  summaryColumn->addLayout(categories_);
  period->addWidget(summary);
  empty_ = new QLabel(QStringLiteral("No expenses in this period"), periodPart_);
  period->addWidget(empty_);
  listCard_ = new Card(periodPart_);
  list_ = new QVBoxLayout(listCard_);
  list_->setContentsMargins(8, 8, 8, 8);
  list_->setSpacing(0);
  period->addWidget(listCard_);
  periodPart_->setVisible(false);
  column->addWidget(periodPart_);

  recurringTitle_ = new QLabel(QStringLiteral("Recurring"), page);
  setTextStyle(recurringTitle_, TextStyle::titleMedium);
  recurringCard_ = new Card(page);
  recurring_ = new QVBoxLayout(recurringCard_);
  recurring_->setContentsMargins(8, 8, 8, 8);
  recurring_->setSpacing(0);
  column->addWidget(recurringTitle_);
  column->addWidget(recurringCard_);
  recurringTitle_->setVisible(false);
  recurringCard_->setVisible(false);
  column->addStretch();

  add_ = frame.addFootButton(QStringLiteral("add"), QStringLiteral("Add expense"));
  connect(add_, &QPushButton::clicked, this,
          [this] { spawn(showExpenseDialog(QPointer<QWidget>(this), &container_, std::nullopt)); });

  const std::shared_ptr<ExpenseRepository> expenses = container_.read(expenseRepositoryProvider);
  // Started without waiting: the constructor goes on at once, and copies written by this run reach
  // the lists through the watches set up below.
  spawn(expenses->spawnDueRecurring());
  templates_ = expenses->watchRecurringTemplates().listen(
      [this](const std::vector<Expense>& rows) { showTemplates(rows); }, [](std::exception_ptr) {});
  // Comes last because it needs chips_, loading_ and the part the rows are drawn in. It also
  // checks the chip for this month and starts the first watch.
  setRange(ExpenseRange::month);
}

void ExpensesScreen::setRange(ExpenseRange range) {
  range_ = range;
  // A click toggles a checkable button by itself, so clicking the chosen chip again would leave it
  // unchecked; setting every chip here keeps exactly one checked.
  for (const auto& [value, chip] : chips_) chip->setChecked(value == range);
  loading_->setVisible(true);
  // The clock is read at each call, so choosing the same period again moves the span to the
  // present day.
  const ExpenseSpan span = expenseRangeBounds(range, container_.read(clockProvider)->now());
  // Puts the new listener in the place of the one for the earlier period. The bar shown above is
  // hidden again by whichever of the two handlers runs first.
  inRange_ = container_.read(expenseRepositoryProvider)
                 ->watchInRange(span.from, span.to)
                 .listen([this](const std::vector<Expense>& rows) { showExpenses(rows); },
                         [this](std::exception_ptr failure) { showFailure(errorText(failure)); });
}

// Leaves the recurring part alone, which has its own subscription. A later successful result hides
// the message again in showExpenses.
void ExpensesScreen::showFailure(const QString& message) {
  loading_->setVisible(false);
  periodPart_->setVisible(false);
  error_->setText(QStringLiteral("Error: ") + message);
  error_->setVisible(true);
}

void ExpensesScreen::showExpenses(const std::vector<Expense>& expenses) {
  const CurrencyFormatter currency = container_.read(currencyFormatterProvider);
  loading_->setVisible(false);
  error_->setVisible(false);
  periodPart_->setVisible(true);
  Money sum;
  // Rows hold rupees as floating point; the adding is done in Money, as in sumsByCategory, and
  // goes back to rupees only for display.
  for (const Expense& expense : expenses) sum += Money::fromRupees(expense.amount);
  // range_ was set before the watch began, so the caption names the period asked for, as in Total
  // last 7 days.
  totalCaption_->setText(QStringLiteral("Total ") + expenseRangeLabel(range_).toLower());
  total_->setText(currency.format(sum.rupees(), true));

  // A result carries the full list, so the old rows go first; adding without clearing would show a
  // category twice.
  clearListRows(categories_);
  categoryLines_.clear();
  for (const CategorySum& category : sumsByCategory(expenses)) {
    auto* row = new QWidget(periodPart_);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    const QString amount = currency.format(category.amount.rupees(), true);
    line->addWidget(new QLabel(category.category, row), 1);
    line->addWidget(new QLabel(amount, row));
    categories_->addWidget(row);
    categoryLines_ << category.category + QStringLiteral("  ") + amount;
  }

  clearListRows(list_);
  expenseLines_.clear();
  for (const Expense& expense : expenses) {
    QString facts = expense.category + kExpenseSeparator + expense.paymentMode + kExpenseSeparator +
                    expenseDay(expense.expenseDate);
    // The staff member is optional: without one the facts read Rent • Cash • 05 Mar 2025.
    if (expense.staffName) facts += kExpenseSeparator + *expense.staffName;
    const QString amount = currency.format(expense.amount, true);
    QPushButton* row = expenseRowButton(QStringLiteral("payments"), expenseTitle(expense), facts, amount, listCard_);
    // The expense is captured by value: the vector is only borrowed for this call, while the click
    // comes later.
    connect(row, &QPushButton::clicked, this,
            [this, expense] { spawn(showExpenseDialog(QPointer<QWidget>(this), &container_, expense)); });
    list_->addWidget(row);
    expenseLines_ << expenseTitle(expense) + QStringLiteral(" | ") + facts + QStringLiteral(" | ") + amount;
  }
  // Exactly one of the note and the list card is set to show.
  empty_->setVisible(expenses.empty());
  listCard_->setVisible(!expenses.empty());
}

void ExpensesScreen::showTemplates(const std::vector<Expense>& templates) {
  const CurrencyFormatter currency = container_.read(currencyFormatterProvider);
  clearListRows(recurring_);
  templateLines_.clear();
  for (const Expense& recurring : templates) {
    const std::optional<RecurrenceInterval> interval = recurrenceIntervalFromStorage(recurring.recurrenceInterval);
    // An interval that was not recognised gives an empty label, and a missing due date a dash.
    const QString facts = (interval ? recurrenceLabel(*interval) : QString()) + QStringLiteral(" • next ") +
                          (recurring.nextDueDate ? expenseDay(*recurring.nextDueDate) : QStringLiteral("-"));
    const QString amount = currency.format(recurring.amount, true);
    auto* row = new QWidget(recurringCard_);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 6, 8, 6);
    line->addWidget(new MaterialIcon(QStringLiteral("repeat"), 20, IconStyle::outlined, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new QLabel(expenseTitle(recurring), row));
    auto* factsLabel = new QLabel(facts, row);
    setTextStyle(factsLabel, TextStyle::bodySmall);
    texts->addWidget(factsLabel);
    line->addLayout(texts, 1);
    line->addWidget(new QLabel(amount, row));
    auto* stop = new QPushButton(materialIcon(QStringLiteral("stop_circle"), 20, IconStyle::outlined, QColor(kExpenseRed)),
                                 QString(), row);
    stop->setObjectName(QStringLiteral("stopRepeating"));
    stop->setToolTip(QStringLiteral("Stop repeating"));
    stop->setFlat(true);
    // Deletes the template, so no further copies are written, while those already written stay.
    // The id is copied, as the reference ends with this turn of the loop. The row goes when the
    // watch delivers the shorter list.
    connect(stop, &QPushButton::clicked, this, [this, id = recurring.id] {
      spawn(container_.read(expenseRepositoryProvider)->deleteExpense(id));
    });
    line->addWidget(stop);
    recurring_->addWidget(row);
    templateLines_ << expenseTitle(recurring) + QStringLiteral(" | ") + facts + QStringLiteral(" | ") + amount;
  }
  recurringTitle_->setVisible(!templates.empty());
  recurringCard_->setVisible(!templates.empty());
}

QString ExpensesScreen::totalCaption() const { return totalCaption_->text(); }

QString ExpensesScreen::totalText() const { return total_->text(); }

// isVisible also depends on the parents, so the result is empty while periodPart_ is hidden or the
// screen itself is not shown.
QString ExpensesScreen::emptyText() const { return empty_->isVisible() ? empty_->text() : QString(); }

std::vector<QPushButton*> ExpensesScreen::expenseRows() const {
  std::vector<QPushButton*> rows;
  // list_ takes only rows from expenseRowButton; another kind of widget would give a null entry
  // here.
  for (int i = 0; i < list_->count(); ++i) rows.push_back(qobject_cast<QPushButton*>(list_->itemAt(i)->widget()));
  return rows;
}

std::vector<QPushButton*> ExpensesScreen::stopButtons() const {
  std::vector<QPushButton*> buttons;
  for (int i = 0; i < recurring_->count(); ++i) {
    // Each item must be a widget, since widget() gives null for a spacer or a nested layout. The
    // button is found by the object name set in showTemplates.
    buttons.push_back(recurring_->itemAt(i)->widget()->findChild<QPushButton*>(QStringLiteral("stopRepeating")));
  }
  return buttons;
}

namespace {

Task<void> addSampleExpenses(ProviderContainer* container) {
  const std::shared_ptr<ExpenseRepository> expenses = container->read(expenseRepositoryProvider);
  const QDateTime now = container->read(clockProvider)->now();
  // The template is due on the first of the present month, so add writes a copy at once unless the
  // clock stands before 10:00 on the first. 1'800'000 paise are 18,000 rupees.
  co_await expenses->add({.category = QStringLiteral("Rent"),
                          .description = QStringLiteral("Shop rent"),
                          .paymentMode = QStringLiteral("Bank Transfer"),
                          .amount = Money::fromPaise(1'800'000),
                          .date = QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(10, 0)),
                          .recurrence = RecurrenceInterval::monthly});
  co_await expenses->add({.category = QStringLiteral("Utilities"),
                          .description = QStringLiteral("Electricity bill"),
                          .paymentMode = QStringLiteral("UPI"),
                          .staffName = QStringLiteral("Meena"),
                          .amount = Money::fromPaise(345'050),
                          .date = now});
  // Has no description, so its row takes the category as title.
  co_await expenses->add({.category = QStringLiteral("Supplies"),
                          .paymentMode = QStringLiteral("Cash"),
                          .amount = Money::fromPaise(42'000),
                          .date = now});
  // One more turn of the database, so the list has heard of the writes before it is drawn.
  co_await expenses->spawnDueRecurring();
}

// The screen is made without a parent and handed over as a raw pointer; nothing here deletes it.
const ShotRegistration kExpensesShot{
    "expenses", [](ProviderContainer& c) -> QWidget* { return new ExpensesScreen(c); }, addSampleExpenses};

}  // namespace

}  // namespace morvado

/*
 * Builds the form for adding or editing an expense and writes the result through the repository.
 * Whether existing_ is set decides the mode: it fills the fields, adds Delete and leaves out the
 * repeat choice. The click handlers start static coroutines that hold the dialog by QPointer,
 * since it may be gone when a wait ends; they check it again before touching a field. Success
 * accepts the dialog, which ends the wait in showExpenseDialog and lets it delete the dialog.
 */
#include "features/expenses/presentation/expense_dialog.h"

#include "core/logging/app_log.h"
#include "core/providers/core_providers.h"
#include "core/widgets/theme_roles.h"
#include "domain/money.h"
#include "features/expenses/data/expense_repository.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/modal_dialog.h"
#include "features/settings/data/payment_methods_notifier.h"
#include "features/shifts/data/shift_service.h"
#include "features/staff/data/current_staff.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace morvado {

namespace {

constexpr int kExpenseDialogWidth = 380;
// Must match an entry of kExpenseCategories: setCurrentText on a combo box that cannot be edited
// ignores a text it does not hold.
const QString kExpenseOtherCategory = QStringLiteral("Other");

QString expenseDialogDate(const QDateTime& date) {
  return QLocale(QLocale::English).toString(date.date(), QStringLiteral("dd MMM yyyy"));
}

}  // namespace

QStringList expensePaymentModes(const std::optional<QStringList>& shopMethods, const QString& current) {
  QStringList modes;
  const QStringList offered = shopMethods.value_or(QStringList{"Cash", "Card", "UPI"});
  for (const QString& mode : offered + QStringList{QStringLiteral("Bank Transfer"), current}) {
    // Keeps the first place of each name: Cash and UPI with current Cash give Cash, UPI, Bank
    // Transfer.
    if (!mode.isEmpty() && !modes.contains(mode)) modes << mode;
  }
  return modes;
}

ExpenseDialog::ExpenseDialog(ProviderContainer& container, std::optional<Expense> existing, QWidget* parent)
    : FormDialog(existing ? QStringLiteral("Edit expense") : QStringLiteral("Add expense"), kExpenseDialogWidth, parent),
      container_(container),
      existing_(std::move(existing)) {
  setObjectName(QStringLiteral("expenseDialog"));
  amount_ = new QLineEdit(body());
  amount_->setObjectName(QStringLiteral("expenseAmount"));
  // Limits the characters, not the shape: 1.2.3 can be typed, so save still has to parse the text.
  amount_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), amount_));
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  form()->addRow(QStringLiteral("Amount"), amount_);

  category_ = new QComboBox(body());
  category_->addItems(kExpenseCategories);
  form()->addRow(QStringLiteral("Category"), category_);
  description_ = new QLineEdit(body());
  form()->addRow(QStringLiteral("Description"), description_);
  paymentMode_ = new QComboBox(body());
  form()->addRow(QStringLiteral("Paid by"), paymentMode_);

  dateButton_ = new QPushButton(body());
  dateButton_->setObjectName(QStringLiteral("expenseDate"));
  setButtonKind(dateButton_, ButtonKind::outlined);
  form()->addRow(dateButton_);

  // repeat_ stays null when editing; save reads it only on the add path.
  if (!existing_) {
    repeat_ = new QComboBox(body());
    repeat_->addItem(QStringLiteral("Does not repeat"));
    for (RecurrenceInterval interval : kRecurrenceIntervals) {
      repeat_->addItem(recurrenceLabel(interval), static_cast<int>(interval));
    }
    form()->addRow(QStringLiteral("Repeat"), repeat_);
  }
  notes_ = new QLineEdit(body());
  form()->addRow(QStringLiteral("Notes (optional)"), notes_);
  addErrorLine();

  QString mode = QStringLiteral("Cash");
  if (existing_) {
    amount_->setText(QString::number(existing_->amount, 'f', 2));
    description_->setText(existing_->description);
    notes_->setText(existing_->notes.value_or(QString()));
    mode = existing_->paymentMode;
    date_ = existing_->expenseDate;
    if (kExpenseCategories.contains(existing_->category)) {
      category_->setCurrentText(existing_->category);
    } else {
      // The combo box shows Other while the stored name waits here, so saving an edit of the
      // amount alone does not rename the category.
      keptCategory_ = existing_->category;
      category_->setCurrentText(kExpenseOtherCategory);
    }
  } else {
    date_ = container_.read(clockProvider)->now();
  }
  const AsyncValue<QStringList>& methods = container_.read(paymentMethodsProvider);
  // Null when there is no list of methods to read; the built-in three are offered then.
  const QStringList* shopMethods = methods.value();
  // The expense's own mode is passed in as well, so one the shop no longer offers can still be
  // selected on the next line.
  paymentMode_->addItems(expensePaymentModes(shopMethods ? std::optional(*shopMethods) : std::nullopt, mode));
  paymentMode_->setCurrentText(mode);
  showDate();

  QList<QPushButton*> leading;
  if (existing_) {
    delete_ = new QPushButton(QStringLiteral("Delete"), this);
    setButtonKind(delete_, ButtonKind::text);
    delete_->setStyleSheet(QStringLiteral("color: #C62828;"));
    leading << delete_;
    connect(delete_, &QPushButton::clicked, this, [this] { spawn(remove(QPointer(this))); });
  }
  save_ = addButtons(QStringLiteral("Save"), leading);

  // activated fires for a user's choice only, so the setCurrentText calls above do not clear the
  // kept category; picking Other by hand does.
  connect(category_, &QComboBox::activated, this, [this] { keptCategory_.clear(); });
  connect(save_, &QPushButton::clicked, this, [this] { spawn(save(QPointer(this))); });
  connect(dateButton_, &QPushButton::clicked, this, [this] { spawn(chooseDate(QPointer(this))); });
  amount_->setFocus();
}

void ExpenseDialog::showDate() { dateButton_->setText(expenseDialogDate(date_)); }

Task<void> ExpenseDialog::chooseDate(QPointer<ExpenseDialog> self) {
  const QDate today = self->container_.read(clockProvider)->now().date();
  const std::optional<QDate> day = co_await pickDate(self.data(), self->date_.date(), QDate(2000, 1, 1),
                                                     today.addDays(365));
  if (!self || !day) co_return;
  // A picked day starts at its first moment, so the time of day held before is lost. Without a
  // pick, a new expense keeps the time the dialog was opened.
  self->date_ = day->startOfDay();
  self->showDate();
}

Task<void> ExpenseDialog::save(QPointer<ExpenseDialog> self) {
  const std::optional<Money> amount = Money::parse(self->amount_->text().trimmed().toStdString());
  if (!amount || amount->paise() <= 0) {
    self->showError(QStringLiteral("Enter an amount"));
    co_return;
  }
  self->showError(QString());
  // Stops a second click from writing the expense twice while the first write is under way.
  self->save_->setEnabled(false);
  // What is needed after a wait is copied out first; the container is reached by its own pointer
  // because self may be null by then.
  ProviderContainer* container = &self->container_;
  const QString category = self->keptCategory_.isEmpty() ? self->category_->currentText() : self->keptCategory_;
  const QString notesText = self->notes_->text().trimmed();
  const std::optional<QString> notes = notesText.isEmpty() ? std::nullopt : std::optional(notesText);
  const QString description = self->description_->text().trimmed();
  const QString mode = self->paymentMode_->currentText();
  const QDateTime date = self->date_;
  const std::shared_ptr<ExpenseRepository> expenses = container->read(expenseRepositoryProvider);
  try {
    if (self->existing_) {
      co_await expenses->update(self->existing_->id, {.category = category,
                                                     .date = date,
                                                     .description = description,
                                                     .notes = notes,
                                                     .amount = *amount,
                                                     .paymentMode = mode});
    } else {
      std::optional<RecurrenceInterval> recurrence;
      // Entry 0 is the one that does not repeat and carries no data; the others hold the enum
      // value as an int.
      if (self->repeat_->currentIndex() > 0) {
        recurrence = static_cast<RecurrenceInterval>(self->repeat_->currentData().toInt());
      }
      // Asked for at save time, so the shift is the one open now, not when the dialog was opened.
      const std::optional<Shift> shift = co_await container->read(shiftServiceProvider)->openShift();
      co_await expenses->add({.category = category,
                              .description = description,
                              .paymentMode = mode,
                              .shiftId = shift ? std::optional(shift->id) : std::nullopt,
                              .staffName = currentStaffName(*container),
                              .amount = *amount,
                              .date = date,
                              .notes = notes,
                              .recurrence = recurrence});
    }
  } catch (...) {
    // The dialog stays open with what was typed.
    AppLog::w(QStringLiteral("Could not save the expense"), std::current_exception());
    if (self) self->save_->setEnabled(true);
    co_return;
  }
  // The write stands even if the dialog went away meanwhile; there is just nothing left to close.
  if (self) self->accept();
}

Task<void> ExpenseDialog::remove(QPointer<ExpenseDialog> self) {
  // existing_ is set here, as the Delete button is only made for an edit.
  const std::int64_t id = self->existing_->id;
  co_await self->container_.read(expenseRepositoryProvider)->deleteExpense(id);
  if (self) self->accept();
}

Task<void> showExpenseDialog(QPointer<QWidget> parent, ProviderContainer* container, std::optional<Expense> existing) {
  // The dialog keeps a reference to the container, which must outlive it.
  QPointer<ExpenseDialog> dialog = new ExpenseDialog(*container, std::move(existing), parent);
  co_await awaitDialog(dialog.data());
  if (dialog) dialog->deleteLater();
}

}  // namespace morvado

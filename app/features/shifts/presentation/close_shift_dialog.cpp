/*
 * Runs the closing of a shift: it first works out the summary, then shows it in a dialog with a
 * field for the counted cash, and hands the count to the shift service. Typing redraws the
 * difference, and the confirm button starts a coroutine that stores the close. That coroutine
 * either accepts the dialog with the closed shift or shows the error and lets the user press
 * again. Both coroutines here hold widgets through QPointer and test them after an await, because
 * a dialog or its host can be destroyed while they are suspended.
 */
#include "features/shifts/presentation/close_shift_dialog.h"

#include "core/l10n/currency_notifier.h"
#include "core/logging/app_log.h"
#include "core/logging/error_text.h"
#include "core/widgets/card.h"
#include "core/widgets/damped_scroll_view.h"
#include "core/widgets/dialog_button_row.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/modal_dialog.h"
#include "features/shifts/presentation/open_shift_dialog.h"
#include "features/shifts/presentation/shift_summary_table.h"
#include "features/staff/data/current_staff.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace morvado {

namespace {

constexpr int kCloseShiftWidth = 380;
constexpr int kCloseShiftMaxHeight = 640;

QLineEdit* cashField(const QString& text, QWidget* parent) {
  auto* field = new QLineEdit(text, parent);
  // Digits and dots pass, so a minus sign cannot be typed. Text such as "1.2.3" also passes and is
  // then read as 0 by parseCashAmount.
  field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), field));
  field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  return field;
}

QLabel* closeShiftCaption(const QString& text, QWidget* parent) {
  auto* caption = new QLabel(text, parent);
  setInputLabel(caption);
  return caption;
}

}  // namespace

CloseShiftDialog::CloseShiftDialog(ProviderContainer& container, ShiftSummary summary, QWidget* parent)
    : QDialog(parent), container_(container), summary_(std::move(summary)) {
  setObjectName(QStringLiteral("closeShiftDialog"));
  setWindowTitle(QStringLiteral("Close shift"));
  auto* outer = new QVBoxLayout(this);
  auto* title = new QLabel(windowTitle(), this);
  setTextStyle(title, TextStyle::titleLarge);
  outer->addWidget(title);
  auto* page = new QWidget;
  page->setMinimumWidth(kCloseShiftWidth);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 8, 0);
  column->setSpacing(8);
  column->addWidget(new ShiftSummaryTable(summary_, container_.read(currencyFormatterProvider), page));
  column->addWidget(new Divider(page));
  auto* countedCaption = closeShiftCaption(QStringLiteral("Cash counted in drawer"), page);
  column->addWidget(countedCaption);
  counted_ = cashField(QString::fromStdString(summary_.expectedCash().decimalText()), page);
  counted_->setObjectName(QStringLiteral("countedCashField"));
  countedCaption->setBuddy(counted_);
  column->addWidget(counted_);
  auto* differenceRow = new QHBoxLayout;
  auto* differenceCaption = new QLabel(QStringLiteral("Difference"), page);
  setTextStyle(differenceCaption, TextStyle::bodyMedium);
  differenceRow->addWidget(differenceCaption, 1);
  difference_ = new QLabel(page);
  difference_->setObjectName(QStringLiteral("closeShiftDifference"));
  setTextStyle(difference_, TextStyle::titleMedium);
  differenceRow->addWidget(difference_);
  column->addLayout(differenceRow);
  auto* notesCaption = closeShiftCaption(QStringLiteral("Notes (optional)"), page);
  column->addWidget(notesCaption);
  notes_ = new QLineEdit(page);
  notes_->setObjectName(QStringLiteral("closeShiftNotes"));
  notesCaption->setBuddy(notes_);
  column->addWidget(notes_);
  error_ = dialogErrorLabel(page);
  column->addWidget(error_);
  column->addStretch();
  outer->addWidget(new DampedScrollView(page, 80, nullptr, this), 1);
  close_ = addCancelConfirmRow(this, outer, QStringLiteral("Close shift"));
  // The height follows the page up to a cap: a hint of 400 gives 540, while a hint of 600 stops at
  // 640 and the page scrolls.
  resize(kCloseShiftWidth + 48, std::min(page->sizeHint().height() + 140, kCloseShiftMaxHeight));

  connect(counted_, &QLineEdit::textChanged, this, &CloseShiftDialog::showDifference);
  connect(close_, &QPushButton::clicked, this, &CloseShiftDialog::closeShift);
  // The field was filled before textChanged was connected, so the first difference has to be drawn
  // by hand.
  showDifference();
  counted_->selectAll();
  counted_->setFocus();
}

// A label counts as visible only while its window is shown, so this is empty for a hidden dialog
// too.
QString CloseShiftDialog::errorText() const { return error_->isVisible() ? error_->text() : QString(); }

void CloseShiftDialog::showDifference() {
  // Parsed and clamped just as store() does, so the difference shown belongs to the amount that is
  // sent. With 2450 expected and 2429.50 typed it is -20.50.
  const Money difference = Money::clampedFromRupees(parseCashAmount(counted_->text())) - summary_.expectedCash();
  difference_->setText(shiftDifferenceText(difference, container_.read(currencyFormatterProvider), true));
  difference_->setStyleSheet(QStringLiteral("color: %1;").arg(shiftDifferenceColor(difference).name()));
}

void CloseShiftDialog::closeShift() {
  // The flag stays set after a successful close; store() clears it again on failure alone.
  if (closing_) return;
  closing_ = true;
  close_->setEnabled(false);
  spawn(store(QPointer(this), &container_));
}

Task<void> CloseShiftDialog::store(QPointer<CloseShiftDialog> self, ProviderContainer* container) {
  // The fields are read before the first await, while the dialog is still there. The expected cash
  // is not passed on to the service.
  const Money counted = Money::clampedFromRupees(parseCashAmount(self->counted_->text()));
  const QString notes = self->notes_->text().trimmed();
  Task<Shift> closing = container->read(shiftServiceProvider)
                            ->close(self->summary_.shift, counted.rupees(),
                                    notes.isEmpty() ? std::nullopt : std::optional(notes), currentStaffName(*container));
  try {
    const Shift closed = co_await std::move(closing);
    // The shift is already closed here, even when the dialog is gone and nobody is left to tell.
    if (!self) co_return;
    self->closed_ = closed;
    self->accept();
  } catch (...) {
    // The namespace is spelled out because the member errorText() hides the free function of that
    // name.
    const QString failure = morvado::errorText(std::current_exception());
    AppLog::w(QStringLiteral("[Shifts] Close failed"), std::current_exception());
    if (!self) co_return;
    // Frees the button for another try; the dialog stays open with the typed count and notes.
    self->closing_ = false;
    self->close_->setEnabled(true);
    self->error_->setText(failure);
    self->error_->show();
  }
}

Task<std::optional<Shift>> showCloseShiftDialog(QPointer<QWidget> host, ProviderContainer* container, Shift shift) {
  if (!host) co_return std::nullopt;
  std::optional<ShiftSummary> summary;
  try {
    summary = co_await container->read(shiftServiceProvider)->summary(shift);
  } catch (...) {
    AppLog::w(QStringLiteral("[Shifts] Summary failed"), std::current_exception());
  }
  // A failed summary and a host destroyed during the await end alike, with no dialog shown.
  if (!summary || !host) co_return std::nullopt;
  QPointer<CloseShiftDialog> dialog = new CloseShiftDialog(*container, *summary, host);
  co_await awaitDialog(dialog.data());
  if (!dialog) co_return std::nullopt;
  // Copied out before the dialog is released. It is set by a successful store() alone, so
  // cancelling leaves it empty.
  const std::optional<Shift> closed = dialog->closed();
  dialog->deleteLater();
  co_return closed;
}

}  // namespace morvado

/*
 * Asks for an invoice prefix in a one-field dialog and leaves storing it to the caller, which
 * reads prefix() once the dialog has closed. Save puts the typed text through two checks, its form
 * and whether numbers made with it would fit, then either closes the dialog or shows the problem
 * and keeps it open. Editing the text hides an earlier problem.
 */
#include "features/gst/presentation/gst_prefix_dialog.h"

#include "core/widgets/theme_roles.h"
#include "features/billing/data/gst_series.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace morvado {

GstPrefixDialog::GstPrefixDialog(const QString& current, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("gstPrefixDialog"));
  setWindowTitle(QStringLiteral("Invoice prefix"));
  auto* column = new QVBoxLayout(this);
  auto* heading = new QLabel(QStringLiteral("Invoice prefix"), this);
  setTextStyle(heading, TextStyle::titleLarge);
  column->addWidget(heading);
  field_ = new QLineEdit(current, this);
  field_->setObjectName(QStringLiteral("gstPrefixField"));
  field_->setAccessibleName(QStringLiteral("Invoice prefix"));
  // The limit counts the raw text, spaces included, before prefix() trims it. It also cuts a
  // longer current prefix passed in.
  field_->setMaxLength(6);
  field_->setMinimumWidth(280);
  column->addWidget(field_);
  auto* hint = new QLabel(QStringLiteral("Up to 6 letters, e.g. INV or TN"), this);
  setTextStyle(hint, TextStyle::bodySmall);
  column->addWidget(hint);
  problem_ = new QLabel(this);
  problem_->setObjectName(QStringLiteral("gstPrefixProblem"));
  problem_->setWordWrap(true);
  problem_->setStyleSheet(QStringLiteral("color: #E53E3E;"));
  problem_->hide();
  column->addWidget(problem_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("gstPrefixCancel"));
  cancel->setAutoDefault(false);
  setButtonKind(cancel, ButtonKind::text);
  save_ = new QPushButton(QStringLiteral("Save"), this);
  save_->setObjectName(QStringLiteral("gstPrefixSave"));
  save_->setDefault(true);
  setButtonKind(save_, ButtonKind::filled);
  buttons->addWidget(cancel);
  buttons->addWidget(save_);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, &GstPrefixDialog::save);
  // textEdited fires for a person's edits and not for setText, so a reason disappears as soon as
  // the text it was about changes.
  connect(field_, &QLineEdit::textEdited, problem_, &QLabel::hide);
  field_->selectAll();
  field_->setFocus();
}

QString GstPrefixDialog::prefix() const { return field_->text().trimmed().toUpper(); }

bool GstPrefixDialog::isStorable(const QString& prefix) {
  static const QRegularExpression kStorablePrefix(QStringLiteral("^[A-Z0-9]{1,6}$"));
  return kStorablePrefix.match(prefix).hasMatch();
}

// Text that isn't storable, such as an empty field or IN-1, skips the length check and still
// closes as accepted, so the caller has to test isStorable itself before it stores the result.
void GstPrefixDialog::save() {
  // A prefix under which the year's invoice numbers would stop before its last one: never store one.
  if (isStorable(prefix())) {
    if (const std::optional<QString> problem = gstPrefixProblem(prefix())) {
      problem_->setText(*problem);
      problem_->show();
      return;
    }
  }
  accept();
}

}  // namespace morvado

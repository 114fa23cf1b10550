/*
 * A line edit that passes its trimmed, non-empty text to a callback when editing finishes and
 * takes stored titles back through setValue().
 */
#include "features/settings/presentation/receipt_column_name_field.h"

namespace morvado {

ReceiptColumnNameField::ReceiptColumnNameField(const QString& label, const QString& value, Commit commit,
                                               QWidget* parent)
    : QLineEdit(value, parent), label_(label), value_(value), commit_(std::move(commit)) {
  setPlaceholderText(label);
  setAccessibleName(label);
  setToolTip(label);
  connect(this, &QLineEdit::editingFinished, this, &ReceiptColumnNameField::commitText);
}

void ReceiptColumnNameField::setValue(const QString& value) {
  // After " Qty " is committed as "Qty", the stored title differs from the text and replaces it.
  if (value != value_ && value != text()) setText(value);
  value_ = value;
}

void ReceiptColumnNameField::commitText() {
  const QString title = text().trimmed();
  if (!title.isEmpty()) commit_(title);
}

}  // namespace morvado

/*
 * Lays out a caption, a large value with a copy button and a note line, and copies the value to
 * the clipboard on a click. The labels themselves hold the texts: value() and note() read back
 * what the setters wrote.
 */
#include "features/waiter/presentation/waiter_big_value.h"

#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace morvado {

WaiterBigValue::WaiterBigValue(const QString& label, bool spaced, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* caption = new QLabel(label, this);
  setTextStyle(caption, TextStyle::labelMedium);
  column->addWidget(caption);
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  value_ = new QLabel(this);
  value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  value_->setWordWrap(true);
  QFont font = value_->font();
  font.setPixelSize(28);
  font.setWeight(QFont::ExtraBold);
  // The gaps exist in the font only. The label's text has no spaces in it, so a copied code can be
  // pasted as it is.
  font.setLetterSpacing(QFont::AbsoluteSpacing, spaced ? 4 : 0);
  value_->setFont(font);
  row->addWidget(value_, 1);
  copy_ = new QToolButton(this);
  copy_->setToolTip(QStringLiteral("Copy"));
  copy_->setAccessibleName(QStringLiteral("Copy"));
  copy_->setAutoRaise(true);
  // The colour is read once, here; a later change of palette does not recolour the icon.
  copy_->setIcon(materialIcon(QStringLiteral("content_copy"), 18, IconStyle::outlined, palette().color(QPalette::Text)));
  row->addWidget(copy_, 0, Qt::AlignVCenter);
  column->addLayout(row);
  note_ = new QLabel(this);
  setTextStyle(note_, TextStyle::bodySmall);
  note_->setWordWrap(true);
  note_->hide();
  column->addWidget(note_);
  connect(copy_, &QToolButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(value_->text()); });
}

// An unchanged value is left alone, so repeated refreshes do not disturb text the user has
// selected.
void WaiterBigValue::setValue(const QString& value) {
  if (value_->text() != value) value_->setText(value);
}

void WaiterBigValue::setNote(const QString& note) {
  if (note_->text() != note) note_->setText(note);
  note_->setVisible(!note.isEmpty());
}

}  // namespace morvado

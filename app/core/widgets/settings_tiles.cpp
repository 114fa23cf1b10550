/*
 * Builds the rows of settings pages from labels, icons and a checkbox, check mark or chevron.
 * SwitchTile and OptionTile share one helper for the title and subtitle column, and LinkTile
 * extends OptionTile. What the user does leaves as the signals toggled and clicked, while the
 * holder puts state in through the setters. An empty subtitle hides its label, so it takes no room
 * in the row.
 */
#include "core/widgets/settings_tiles.h"

#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace morvado {

namespace {

// The labels are children of `tile`, but the returned layout has no parent until the caller adds
// it to its row. `subtitleOut` must not be null: it receives the second label, so that a tile can
// change it later.
QVBoxLayout* titleAndLine(QFrame* tile, const QString& title, const QString& subtitle, QLabel** subtitleOut) {
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* titleLabel = new QLabel(title, tile);
  titleLabel->setObjectName(QStringLiteral("title"));
  titleLabel->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600;"));
  titleLabel->setWordWrap(true);
  auto* line = new QLabel(subtitle, tile);
  line->setObjectName(QStringLiteral("subtitle"));
  setTextStyle(line, TextStyle::bodySmall);
  line->setWordWrap(true);
  line->setVisible(!subtitle.isEmpty());
  texts->addWidget(titleLabel);
  texts->addWidget(line);
  *subtitleOut = line;
  return texts;
}

}  // namespace

SwitchTile::SwitchTile(const QString& icon, const QString& title, const QString& subtitle, QWidget* parent)
    : QFrame(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 6, 0, 6);
  row->setSpacing(12);
  if (!icon.isEmpty()) row->addWidget(new MaterialIcon(icon, 22, IconStyle::outlined, this), 0, Qt::AlignTop);
  row->addLayout(titleAndLine(this, title, subtitle, &subtitle_), 1);
  switch_ = new QCheckBox(this);
  // The checkbox carries no text of its own, so assistive tools get the tile's title as its name.
  switch_->setAccessibleName(title);
  row->addWidget(switch_, 0, Qt::AlignVCenter);
  connect(switch_, &QCheckBox::toggled, this, &SwitchTile::toggled);
}

void SwitchTile::setChecked(bool on) {
  // The constructor forwards the checkbox's toggled signal as the tile's own; unblocked, a value
  // set by the holder would come back as if the user had tapped.
  const QSignalBlocker quiet(switch_);
  switch_->setChecked(on);
}

bool SwitchTile::isChecked() const { return switch_->isChecked(); }

void SwitchTile::setSubtitle(const QString& subtitle) {
  subtitle_->setText(subtitle);
  subtitle_->setVisible(!subtitle.isEmpty());
}

QString SwitchTile::subtitle() const { return subtitle_->text(); }

void SwitchTile::setSwitchEnabled(bool enabled) { switch_->setEnabled(enabled); }

ChoiceButton::ChoiceButton(const QString& label, QWidget* parent) : QPushButton(label, parent) {
  setMinimumHeight(40);
  setButtonKind(this, ButtonKind::outlined);
}

void ChoiceButton::setSelected(bool selected) {
  selected_ = selected;
  // Restyles this button alone: the others in a row keep their look until the holder sets them
  // too.
  setButtonKind(this, selected ? ButtonKind::filled : ButtonKind::outlined);
}

OptionTile::OptionTile(const QString& icon, const QString& title, const QString& subtitle, QWidget* parent)
    : QFrame(parent) {
  // The style sheets in setMarked select by this name, which keeps the border off the child
  // labels, themselves QFrames.
  setObjectName(QStringLiteral("optionTile"));
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(12);
  if (!icon.isEmpty()) row->addWidget(new MaterialIcon(icon, 22, IconStyle::outlined, this), 0, Qt::AlignVCenter);
  QLabel* line = nullptr;
  row->addLayout(titleAndLine(this, title, subtitle, &line), 1);
  check_ = new MaterialIcon(QStringLiteral("check_circle"), 22, IconStyle::filled, this);
  check_->setVisible(false);
  row->addWidget(check_, 0, Qt::AlignVCenter);
  // Gives a new tile its thin unmarked border, which no other line of the constructor sets.
  setMarked(false);
}

void OptionTile::setMarked(bool marked) {
  marked_ = marked;
  check_->setVisible(marked);
  setStyleSheet(marked ? QStringLiteral("#optionTile { border: 1.5px solid palette(highlight); border-radius: 10px;"
                                        " background: rgba(127, 127, 255, 0.08); }")
                       : QStringLiteral("#optionTile { border: 1px solid palette(mid); border-radius: 10px; }"));
}

void OptionTile::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that was pressed, even when the pointer has left it, so a
  // press dragged off the tile ends without a click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
  QFrame::mouseReleaseEvent(event);
}

LinkTile::LinkTile(const QString& icon, const QString& title, const QString& subtitle, QWidget* parent)
    : OptionTile(icon, title, subtitle, parent) {
  // Replaces the border that the base constructor applied through setMarked; a later setMarked
  // call on a link draws one again.
  setStyleSheet(QStringLiteral("#optionTile { border: none; }"));
  // OptionTile keeps no pointer to its subtitle, so the label is found by the name titleAndLine
  // gave it. The cast below relies on OptionTile having installed a QHBoxLayout.
  subtitleLabel_ = findChild<QLabel*>(QStringLiteral("subtitle"));
  static_cast<QHBoxLayout*>(layout())->addWidget(new MaterialIcon(QStringLiteral("chevron_right"), 20,
                                                                  IconStyle::outlined, this));
}

void LinkTile::setSubtitle(const QString& subtitle) {
  subtitleLabel_->setText(subtitle);
  subtitleLabel_->setVisible(!subtitle.isEmpty());
}

QString LinkTile::subtitle() const { return subtitleLabel_->text(); }

QLabel* sectionHeading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700;"));
  label->setWordWrap(true);
  return label;
}

QLabel* sectionNote(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  setTextStyle(label, TextStyle::bodySmall);
  label->setWordWrap(true);
  return label;
}

}  // namespace morvado

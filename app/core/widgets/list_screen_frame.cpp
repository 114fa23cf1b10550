/*
 * Builds a screen out of one vertical layout without margins, to which each add call appends its
 * part. The calls therefore go from top to bottom: header, page, foot. The frame only keeps
 * pointers, while the widgets belong to the screen through Qt's parents, so a frame on the stack
 * may go once the screen is built.
 */
#include "core/widgets/list_screen_frame.h"

#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace morvado {

namespace {

const QColor kHeaderIconGrey{0x61, 0x61, 0x61};
constexpr int kFrameIconSize = 18;

}  // namespace

ListScreenFrame::ListScreenFrame(QWidget* screen) : screen_(screen), outer_(new QVBoxLayout(screen)) {
  outer_->setContentsMargins(0, 0, 0, 0);
}

QLabel* ListScreenFrame::addHeader(const QString& title, int bottomMargin) {
  header_ = new QHBoxLayout;
  header_->setContentsMargins(24, 16, 24, bottomMargin);
  auto* label = new QLabel(title, screen_);
  setTextStyle(label, TextStyle::titleLarge);
  // The stretch gives the title all spare width, so widgets added later line up at the right edge.
  header_->addWidget(label, 1);
  outer_->addLayout(header_);
  return label;
}

QPushButton* ListScreenFrame::addHeaderButton(const QString& icon, const QString& text) {
  auto* button =
      new QPushButton(materialIcon(icon, kFrameIconSize, IconStyle::outlined, kHeaderIconGrey), text, screen_);
  setButtonKind(button, ButtonKind::text);
  addToHeader(button);
  return button;
}

// The header row exists only after addHeader, so that call must come first, for addHeaderButton as
// well.
void ListScreenFrame::addToHeader(QWidget* widget) { header_->addWidget(widget); }

QVBoxLayout* ListScreenFrame::addScrollPage(int spacing, QMargins margins) {
  scroll_ = new QScrollArea(screen_);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  // The only part with a stretch, so it takes the height the header and foot leave over.
  outer_->addWidget(scroll_, 1);
  page_ = new QWidget(scroll_);
  scroll_->setWidget(page_);
  auto* column = new QVBoxLayout(page_);
  column->setContentsMargins(margins);
  column->setSpacing(spacing);
  return column;
}

QPushButton* ListScreenFrame::addFootButton(const QString& icon, const QString& text) {
  auto* foot = new QHBoxLayout;
  foot->setContentsMargins(24, 8, 24, 16);
  foot->addStretch();
  auto* button = new QPushButton(materialIcon(icon, kFrameIconSize, IconStyle::filled, Qt::white), text, screen_);
  setButtonKind(button, ButtonKind::filled);
  foot->addWidget(button);
  outer_->addLayout(foot);
  return button;
}

QLabel* centredNote(const QString& text, QWidget* parent) {
  auto* note = new QLabel(text, parent);
  note->setAlignment(Qt::AlignCenter);
  note->setWordWrap(true);
  return note;
}

void clearListRows(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    // An item taken out belongs to the caller, so both it and its widget are deleted here. The
    // widgets go at once, so pointers kept to old rows dangle afterwards. A spacer has no widget,
    // and deleting null does nothing.
    delete item->widget();
    delete item;
  }
}

ListRow makeListRow(const QString& objectName, QWidget* parent, QMargins margins) {
  auto* button = new QPushButton(parent);
  button->setObjectName(objectName);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  auto* line = new QHBoxLayout(button);
  line->setContentsMargins(margins);
  return {button, line};
}

// Call it after the line is filled, and again if its content grows. With margins of 8 above and
// below, content 36 high gives a minimum of 52.
void fitListRowHeight(QPushButton* row) { row->setMinimumHeight(row->layout()->sizeHint().height()); }

}  // namespace morvado

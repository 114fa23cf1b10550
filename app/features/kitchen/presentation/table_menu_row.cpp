/*
 * Puts custom rows into a QMenu, each with an icon, a name and an optional coloured stage label.
 * addTableMenuRow() wraps the row widget in a QWidgetAction; the row then paints its own hover
 * and, on a left click, triggers the action and closes the menu itself.
 */
#include "features/kitchen/presentation/table_menu_row.h"

#include "core/widgets/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

namespace morvado {

namespace {

constexpr int kIconSize = 18;

}  // namespace

TableMenuRow::TableMenuRow(QAction* action, QMenu* menu, const QIcon& icon, const QString& text, bool bold,
                           const std::optional<TableMenuStage>& stage)
    : QWidget(menu), action_(action), menu_(menu) {
  setObjectName(QStringLiteral("tableMenuRow"));
  setFixedHeight(kTableMenuRowHeight);
  // Makes Qt repaint the row when the pointer enters or leaves, which paintEvent() relies on to
  // draw and remove the highlight.
  setAttribute(Qt::WA_Hover);
  setMouseTracking(true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 0, 18, 0);
  row->setSpacing(12);
  auto* picture = new QLabel(this);
  picture->setFixedSize(kIconSize, kIconSize);
  // Without an icon the label stays empty but keeps its fixed size, so the names line up.
  if (!icon.isNull()) picture->setPixmap(icon.pixmap(kIconSize, kIconSize));
  row->addWidget(picture);
  auto* name = new QLabel(text, this);
  QFont font = name->font();
  font.setBold(bold);
  name->setFont(font);
  row->addWidget(name, 1);
  if (stage) {
    stage_ = new QLabel(stage->label, this);
    stage_->setObjectName(QStringLiteral("tableMenuStage"));
    setTextStyle(stage_, TextStyle::labelSmall);
    stage_->setStyleSheet(QStringLiteral("color: %1;").arg(stage->colour.name()));
    row->addWidget(stage_);
  }
  // Lets clicks on the labels reach the row. Must come after the last label is created, or that
  // one would be missed.
  for (QLabel* label : findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TableMenuRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  action_->trigger();
  menu_->close();
}

void TableMenuRow::paintEvent(QPaintEvent*) {
  if (!underMouse()) return;
  QPainter painter(this);
  QColor hover = palette().color(QPalette::Highlight);
  // 40 of 255 is about 16 percent, a light tint behind the labels.
  hover.setAlpha(40);
  painter.fillRect(rect(), hover);
}

QAction* addTableMenuRow(QMenu* menu, const QIcon& icon, const QString& text, const std::optional<QString>& value,
                         bool bold, const std::optional<TableMenuStage>& stage) {
  auto* action = new QWidgetAction(menu);
  action->setText(text);
  // No value gives an invalid QVariant, which can be told apart from a value that is an empty
  // string.
  action->setData(value ? QVariant(*value) : QVariant());
  // The action takes ownership of the row, and the menu owns the action.
  action->setDefaultWidget(new TableMenuRow(action, menu, icon, text, bold, stage));
  menu->addAction(action);
  return action;
}

}  // namespace morvado

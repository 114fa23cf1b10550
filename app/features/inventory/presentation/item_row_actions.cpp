/*
 * Places, draws and names a product row's buttons without keeping anything between calls.
 * targets() turns a cell rectangle into button rectangles and paint() draws that same list, so a
 * hit test with targets() on the same cell agrees with what is on screen. Buttons and menu share
 * one list of actions and the same icon and colour helpers. Hover and press are the caller's to
 * know and come in through stateOf.
 */
#include "features/inventory/presentation/item_row_actions.h"

#include "core/widgets/material_icon.h"
#include "core/widgets/stock_colors.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionToolButton>

#include <algorithm>
#include <iterator>

namespace morvado {

namespace {

// The order here is the order of the buttons from the left and of the menu's entries from the top.
constexpr ItemRowAction kRowActions[] = {ItemRowAction::printLabel, ItemRowAction::edit, ItemRowAction::remove};
// A tool button's own icon size, at which the row's icons have always been drawn.
constexpr int kRowActionIconSide = 16;
// Kept free at the left and right of the cell, so a cell 80 wide offers 72 to the buttons.
constexpr int kRowActionMargin = 4;

// No action stands for the menu button of a narrow cell.
QString rowActionIcon(std::optional<ItemRowAction> action) {
  if (!action) return QStringLiteral("more_vert");
  switch (*action) {
    case ItemRowAction::printLabel:
      return QStringLiteral("label");
    case ItemRowAction::edit:
      return QStringLiteral("edit");
    case ItemRowAction::remove:
      return QStringLiteral("delete");
  }
  // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
  // when a new action is left out.
  return {};
}

// An empty optional compares unequal to remove, so the menu button is drawn muted like the
// harmless actions.
QColor rowActionColour(std::optional<ItemRowAction> action, const QColor& muted) {
  return action == ItemRowAction::remove ? kStockRed : muted;
}

// The buttons' left edges in a row `space` wide from `left`, as a box layout places fixed-size buttons: room
// beyond them is shared before, between and after them; a row too narrow overlaps them, the later on top.
std::vector<int> rowActionLefts(int left, int space, int count) {
  constexpr int side = ItemRowActions::kButtonSide;
  std::vector<int> lefts;
  if (space >= count * side) {
    // With 120 for three buttons of 36, 12 are left over and shared among four gaps, which puts
    // the buttons at 3, 42 and 81 from the left.
    const int extra = (space - count * side) / (count + 1);
    for (int at = 0, x = left + extra; at < count; ++at, x += side + extra) lefts.push_back(x);
    return lefts;
  }
  // Only the steps between the buttons shrink, not the buttons. For three in 104 the deficit is 4:
  // each step is 35 and the remainder of 1 is still to be spread.
  const int deficit = count * side - space;
  const int narrower = side - deficit / count;
  const int remainder = deficit % count;
  int rest = 0;
  for (int at = 0, x = left; at < count; ++at) {
    lefts.push_back(x);
    // The remainder is carried along until it makes a whole pixel, which is taken from that step.
    // With 64 for three buttons, narrower is 22 and remainder 2, so the steps are 22, 21 and 21
    // and the left edges 0, 22 and 43.
    rest += remainder;
    int share = narrower;
    if (rest >= count) {
      --share;
      rest -= count;
    }
    x += std::max(0, share);
  }
  return lefts;
}

}  // namespace

std::vector<ItemRowActions::Target> ItemRowActions::targets(const QRect& cell) {
  std::vector<std::optional<ItemRowAction>> shown;
  if (cell.width() < kButtonsFrom) {
    shown.push_back(std::nullopt);
  } else {
    shown.assign(std::begin(kRowActions), std::end(kRowActions));
  }
  const std::vector<int> lefts = rowActionLefts(cell.left() + kRowActionMargin, cell.width() - 2 * kRowActionMargin,
                                                static_cast<int>(shown.size()));
  // Centred in height, 10 below the top in a row of 56. A row lower than the button keeps the
  // button at its top edge and lets it reach out below.
  const int top = cell.top() + std::max(0, (cell.height() - kButtonSide) / 2);
  std::vector<Target> found;
  for (std::size_t at = 0; at < shown.size(); ++at) {
    found.push_back({shown[at], QRect(lefts[at], top, kButtonSide, kButtonSide)});
  }
  return found;
}

QString ItemRowActions::tooltip(const Target& target) {
  if (!target.action) return QStringLiteral("Actions");
  switch (*target.action) {
    case ItemRowAction::printLabel:
      return QStringLiteral("Print Label");
    case ItemRowAction::edit:
      return QStringLiteral("Edit Product");
    case ItemRowAction::remove:
      return QStringLiteral("Delete Product");
  }
  return {};
}

QString ItemRowActions::menuText(ItemRowAction action) {
  switch (action) {
    case ItemRowAction::printLabel:
      return QStringLiteral("Print Label");
    case ItemRowAction::edit:
      return QStringLiteral("Edit");
    case ItemRowAction::remove:
      return QStringLiteral("Delete");
  }
  return {};
}

void ItemRowActions::paint(QPainter* painter, const QRect& cell, const QColor& muted, const QWidget* widget,
                           const std::function<TargetState(const Target&)>& stateOf) {
  // The plain style draws them: the view's own style-sheet rules are no tool button's.
  QStyle* style = QApplication::style();
  for (const Target& target : targets(cell)) {
    const TargetState state = stateOf(target);
    QStyleOptionToolButton option;
    option.initFrom(widget);
    option.rect = target.rect;
    // initFrom copies the state of the whole view. Without this, each button would look hovered or
    // focused whenever the view is.
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    option.state |= QStyle::State_AutoRaise;
    if (state.hovered) option.state |= QStyle::State_MouseOver;
    option.state |= state.pressed ? QStyle::State_Sunken : QStyle::State_Raised;
    option.subControls = QStyle::SC_ToolButton;
    option.activeSubControls = state.pressed || state.hovered ? QStyle::SC_ToolButton : QStyle::SC_None;
    if (!target.action) option.features |= QStyleOptionToolButton::HasMenu;
    option.toolButtonStyle = Qt::ToolButtonIconOnly;
    option.iconSize = QSize(kRowActionIconSide, kRowActionIconSide);
    option.icon = materialIcon(rowActionIcon(target.action), 20, IconStyle::outlined, rowActionColour(target.action, muted));
    style->drawComplexControl(QStyle::CC_ToolButton, &option, painter, nullptr);
  }
}

QMenu* ItemRowActions::menu(QWidget* parent, const QColor& muted, std::function<void(ItemRowAction)> run) {
  auto* shown = new QMenu(parent);
  // The menu deletes itself on closing, so the caller shows it once and must not keep the pointer
  // past that.
  shown->setAttribute(Qt::WA_DeleteOnClose);
  for (const ItemRowAction action : kRowActions) {
    QAction* entry =
        shown->addAction(materialIcon(rowActionIcon(action), 18, IconStyle::outlined, rowActionColour(action, muted)), menuText(action));
    // Each entry holds its own copy of run, so the menu does not depend on the caller's function
    // object staying alive.
    QObject::connect(entry, &QAction::triggered, shown, [run, action] { run(action); });
  }
  return shown;
}

}  // namespace morvado

// The actions of one product row: "Print Label", "Edit Product" and "Delete
// Product" as icon buttons while the cell is at least kButtonsFrom wide, else
// one "Actions" button whose menu offers the same as "Print Label", "Edit" and
// "Delete". The products table paints them in the row's cell (as the style
// draws a raised tool button) and finds the one under a click or a tooltip
// here, so a row costs no widgets.
//
//   for (const ItemRowActions::Target& target : ItemRowActions::targets(cell)) ...
//   QMenu* menu = ItemRowActions::menu(view, muted, [this, item](ItemRowAction action) { run(action, item); });
#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QMenu;
class QPainter;
class QWidget;

namespace morvado {

enum class ItemRowAction { printLabel, edit, remove };

struct ItemRowActions {
  static constexpr int kButtonsFrom = 72;
  static constexpr int kButtonSide = 36;

  struct Target {
    std::optional<ItemRowAction> action;  // none: the "Actions" menu
    QRect rect;
  };
  // How a target is drawn now.
  struct TargetState {
    bool hovered = false;
    bool pressed = false;
  };

  // The buttons of a cell, from the left; one menu button in a cell narrower than kButtonsFrom.
  static std::vector<Target> targets(const QRect& cell);
  static QString tooltip(const Target& target);
  static QString menuText(ItemRowAction action);
  // The buttons of `cell`; `stateOf` tells how each one is drawn.
  static void paint(QPainter* painter, const QRect& cell, const QColor& muted, const QWidget* widget,
                    const std::function<TargetState(const Target&)>& stateOf);
  // The narrow cell's menu; each entry runs `run` with its action. It goes when it closes.
  static QMenu* menu(QWidget* parent, const QColor& muted, std::function<void(ItemRowAction)> run);
};

}  // namespace morvado

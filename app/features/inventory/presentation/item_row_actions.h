// The actions of one product row: "Print Label", "Edit Product" and "Delete
// Product" as icon buttons while the cell is at least kButtonsFrom wide, else
// one "Actions" menu button offering the same as "Print Label", "Edit" and
// "Delete". The cell picks its form from its own width.
#pragma once

#include <QMenu>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <vector>

namespace morvado {

struct ItemRowActionHandlers {
  std::function<void()> printLabel;
  std::function<void()> edit;
  std::function<void()> remove;
};

class ItemRowActions : public QWidget {
 public:
  static constexpr int kButtonsFrom = 72;

  ItemRowActions(ItemRowActionHandlers handlers, QWidget* parent = nullptr);

  bool showsMenu() const { return menuButton_->isVisibleTo(this); }
  const std::vector<QToolButton*>& buttons() const { return buttons_; }
  QToolButton* menuButton() const { return menuButton_; }
  QMenu* menu() const { return menu_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showFormFor(int width);

  std::vector<QToolButton*> buttons_;
  QToolButton* menuButton_;
  QMenu* menu_;
};

}  // namespace morvado

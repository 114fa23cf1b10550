// The app bar of the waiter phone's screens: an optional back button, a title
// with an optional line below it, then the screen's buttons and its menu.
//
//   auto* bar = new WaiterPhoneBar(connection.shop, this);
//   bar->addMenuEntry(QStringLiteral("Sign out"), [this] { onSignOut_(); });
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QHBoxLayout;

namespace morvado {

class WaiterPhoneBar : public QWidget {
  Q_OBJECT

 public:
  explicit WaiterPhoneBar(const QString& title, QWidget* parent = nullptr);

  void setSubtitle(const QString& text);
  void setTitle(const QString& text);
  QToolButton* addBackButton(std::function<void()> onBack);
  QPushButton* addTextButton(const QString& label, std::function<void()> onPressed);
  QToolButton* addIconButton(const QString& icon, const QString& tooltip, std::function<void()> onPressed);
  void addMenuEntry(const QString& label, std::function<void()> onChosen);

  QLabel* title() const { return title_; }
  QMenu* menu() const { return menu_; }
  QToolButton* menuButton() const { return menuButton_; }

 private:
  QHBoxLayout* row_;
  QLabel* title_;
  QLabel* subtitle_;
  QMenu* menu_ = nullptr;
  QToolButton* menuButton_ = nullptr;
};

}  // namespace morvado

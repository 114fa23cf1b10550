// The page a start-up that failed shows instead of the register: the error,
// what usually helps, and "Close App", which ends the process with code 1.
#pragma once

#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>

namespace morvado {

class StartupErrorScreen : public QWidget {
  Q_OBJECT

 public:
  // `closeApp` ends the process; the default asks the event loop to exit with 1.
  explicit StartupErrorScreen(const QString& error, std::function<void()> closeApp = {}, QWidget* parent = nullptr);

  static QString messageFor(const QString& error);
  QPushButton* closeButton() const { return close_; }

 private:
  QPushButton* close_;
};

}  // namespace morvado

// Stands in for a screen that is not built yet: shows its title and what it
// was opened with, so every route can be walked before its screen exists.
#pragma once

#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

namespace morvado {

class PlaceholderScreen : public QWidget {
  Q_OBJECT

 public:
  using Arguments = std::vector<std::pair<QString, QString>>;

  explicit PlaceholderScreen(const QString& title, Arguments arguments = {}, QWidget* parent = nullptr);

  const QString& title() const { return title_; }
  const Arguments& arguments() const { return arguments_; }

 private:
  QString title_;
  Arguments arguments_;
};

}  // namespace morvado

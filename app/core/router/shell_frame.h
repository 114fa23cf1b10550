// The frame a shell route shows its pages in (navigation around a page area).
// It is built once, when a shell page first shows, and lives while the shell
// is on the root stack; later navigations only tell it the new path.
#pragma once

#include <QString>
#include <QWidget>

namespace morvado {

class ShellFrame : public QWidget {
 public:
  using QWidget::QWidget;

  // The shell shows another page; `path` is its location without the query.
  virtual void setLocation(const QString& path) = 0;
};

}  // namespace morvado

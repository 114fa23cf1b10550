// Stands in for the shell's navigation frame until it is built: the page
// area under a line naming the current location.
#pragma once

#include "core/router/shell_frame.h"

#include <QLabel>
#include <QString>

namespace morvado {

class PlaceholderShell : public ShellFrame {
  Q_OBJECT

 public:
  PlaceholderShell(const QString& path, QWidget* pageArea, QWidget* parent = nullptr);

  void setLocation(const QString& path) override;
  const QString& location() const { return location_; }

 private:
  QString location_;
  QLabel* locationLabel_;
};

}  // namespace morvado

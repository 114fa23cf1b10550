// The ground the shell's pages lie on: a faint diagonal gradient of the
// brand's colours, from the top-left to the bottom-right corner.
#pragma once

#include <QWidget>

namespace morvado {

class ShellPageBackground : public QWidget {
  Q_OBJECT

 public:
  // Holds `page`, filling it edge to edge.
  explicit ShellPageBackground(QWidget* page, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace morvado

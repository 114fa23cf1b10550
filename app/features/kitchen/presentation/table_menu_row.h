// One entry of the register's table menu: 48 pixels high, an icon, its text
// (bold for the one chosen) and, for a table in use, the table's stage in small
// type in the stage's colour at the end of the row. A click chooses it, as a
// plain menu entry's does; the action carries the entry's text and value.
//
//   addTableMenuRow(menu, icon, QStringLiteral("Table 3"), QStringLiteral("t3"), false, {"Running", orange});
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <optional>

class QAction;
class QLabel;
class QMenu;

namespace morvado {

inline constexpr int kTableMenuRowHeight = 48;

struct TableMenuStage {
  QString label;
  QColor colour;
};

class TableMenuRow : public QWidget {
 public:
  TableMenuRow(QAction* action, QMenu* menu, const QIcon& icon, const QString& text, bool bold,
               const std::optional<TableMenuStage>& stage);

  // None for an entry without a stage.
  QLabel* stageLabel() const { return stage_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QAction* action_;
  QMenu* menu_;
  QLabel* stage_ = nullptr;
};

QAction* addTableMenuRow(QMenu* menu, const QIcon& icon, const QString& text, const std::optional<QString>& value,
                         bool bold = false, const std::optional<TableMenuStage>& stage = std::nullopt);

}  // namespace morvado

// The rows the settings sections are made of: a switch row, a choice button,
// a marked option and a row that opens another page. Each shows what it is
// given and reports taps; setting a value from a holder never reports back.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>

class QCheckBox;

namespace morvado {

class MaterialIcon;

class SwitchTile : public QFrame {
  Q_OBJECT

 public:
  SwitchTile(const QString& icon, const QString& title, const QString& subtitle, QWidget* parent = nullptr);

  void setChecked(bool on);  // as the holder shows it; emits nothing
  bool isChecked() const;
  void setSubtitle(const QString& subtitle);
  QString subtitle() const;
  void setSwitchEnabled(bool enabled);
  QCheckBox* toggle() const { return switch_; }

 signals:
  void toggled(bool on);

 private:
  QLabel* subtitle_;
  QCheckBox* switch_;
};

// One of a row of equal choices; selected fills it with the accent colour.
class ChoiceButton : public QPushButton {
  Q_OBJECT

 public:
  explicit ChoiceButton(const QString& label, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }

 private:
  bool selected_ = false;
};

// A tappable option with a title and a line under it; the marked one carries a check.
class OptionTile : public QFrame {
  Q_OBJECT

 public:
  OptionTile(const QString& icon, const QString& title, const QString& subtitle, QWidget* parent = nullptr);
  void setMarked(bool marked);
  bool isMarked() const { return marked_; }
  void click() { emit clicked(); }

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool marked_ = false;
  MaterialIcon* check_;
};

// A row that opens another page, with a chevron.
class LinkTile : public OptionTile {
  Q_OBJECT

 public:
  LinkTile(const QString& icon, const QString& title, const QString& subtitle, QWidget* parent = nullptr);
  void setSubtitle(const QString& subtitle);
  QString subtitle() const;

 private:
  QLabel* subtitleLabel_;
};

// A bold line of a section body.
QLabel* sectionHeading(const QString& text, QWidget* parent);
// A secondary line under a heading, wrapped.
QLabel* sectionNote(const QString& text, QWidget* parent);

}  // namespace morvado

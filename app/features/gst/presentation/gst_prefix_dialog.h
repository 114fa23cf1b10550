// "Invoice prefix": the head of new GST invoice numbers (INV/2025-26/0001). Save gives the typed text trimmed
// and in capitals. A prefix of up to six letters and digits that would still make a number longer than GST's
// 16 characters is refused in the dialog, with the reason under the field, so it can be shortened.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace morvado {

class GstPrefixDialog : public QDialog {
  Q_OBJECT

 public:
  GstPrefixDialog(const QString& current, QWidget* parent = nullptr);

  // The text trimmed and upper-cased.
  QString prefix() const;
  // A prefix the settings take: one to six capital letters and digits.
  static bool isStorable(const QString& prefix);

  QLineEdit* field() const { return field_; }
  QPushButton* saveButton() const { return save_; }
  QLabel* problemLabel() const { return problem_; }

 private:
  void save();

  QLineEdit* field_;
  QLabel* problem_;
  QPushButton* save_;
};

}  // namespace morvado

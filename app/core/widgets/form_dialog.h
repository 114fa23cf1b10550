// The frame of a form dialog: its title as the heading, a body that scrolls up
// and down (DialogScrollBody) holding a form whose labels stand over their
// fields, a red line as the form's last row that says why it did not go on,
// and the buttons at the foot: the dialog's own first (Delete), then "Cancel",
// which rejects, and the filled confirming one. No button is the default, so
// Enter in a field neither cancels what was typed nor opens the date picker.
//
//   SupplierEditDialog::SupplierEditDialog(QWidget* parent)
//       : FormDialog(QStringLiteral("Add supplier"), kSupplierFormWidth, parent) {
//     name_ = new QLineEdit(body());
//     form()->addRow(QStringLiteral("Supplier / company name"), name_);
//     addErrorLine();
//     save_ = addButtons(QStringLiteral("Save"));
//   }
#pragma once

#include <QDialog>
#include <QList>

class QFormLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace morvado {

class FormDialog : public QDialog {
  Q_OBJECT

 public:
  // The error line's text while it shows, else empty.
  QString errorText() const;
  void setVisible(bool visible) override;

 protected:
  // `bodyWidth` is the narrowest the form is laid out.
  FormDialog(const QString& title, int bodyWidth, QWidget* parent);

  QWidget* body() const { return body_; }
  QFormLayout* form() const { return form_; }
  // The error line as the form's next row, hidden until it has a text.
  void addErrorLine();
  // An empty text hides the line.
  void showError(const QString& text);
  // The row of `leading`, then "Cancel" and the confirming button, which is returned.
  QPushButton* addButtons(const QString& confirm, const QList<QPushButton*>& leading = {});

 private:
  QVBoxLayout* column_;
  QWidget* body_;
  QFormLayout* form_;
  QLabel* error_ = nullptr;
};

}  // namespace morvado

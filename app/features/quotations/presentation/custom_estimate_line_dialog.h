// "Custom line item": a line that exists only on the estimate (a service, a
// labour charge), with its description, unit price, tax and whole quantity.
//
//   std::optional<CustomEstimateLine> line = co_await showAddCustomEstimateLineDialog(this);
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "features/quotations/data/estimate_draft.h"

#include <QDialog>
#include <QPointer>

#include <optional>

class QLineEdit;
class QPushButton;

namespace morvado {

class CustomEstimateLineDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CustomEstimateLineDialog(QWidget* parent = nullptr);

  QLineEdit* descriptionField() const { return description_; }
  QLineEdit* priceField() const { return price_; }
  QLineEdit* taxField() const { return tax_; }
  QLineEdit* quantityField() const { return quantity_; }
  QPushButton* addButton() const { return add_; }
  std::optional<CustomEstimateLine> line() const { return line_; }

 private:
  void submit();

  QLineEdit* description_;
  QLineEdit* price_;
  QLineEdit* tax_;
  QLineEdit* quantity_;
  QPushButton* add_;
  std::optional<CustomEstimateLine> line_;
};

Task<std::optional<CustomEstimateLine>> showAddCustomEstimateLineDialog(QPointer<QWidget> parent);

}  // namespace morvado

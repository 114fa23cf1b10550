// The register's customer chip: "Select contact" until a customer is tagged on
// the bill, then the customer's name on the primary tint with a close button
// that removes the tag. A tap elsewhere opens the customer sheet. Takes no
// space while the customer module is off.
//
//   row->addWidget(new BillingCustomerBar(container, {.compact = true}, this));
#pragma once

#include "core/providers/provider_container.h"

#include <QFrame>

class QPushButton;

namespace morvado {

class ElidedLabel;
class MaterialIcon;

struct CustomerBarOptions {
  bool compact = false;
  bool fullWidth = false;
};

class BillingCustomerBar : public QFrame {
  Q_OBJECT

 public:
  BillingCustomerBar(ProviderContainer& container, CustomerBarOptions options, QWidget* parent = nullptr);

  QString shownText() const;
  QPushButton* clearButton() const { return clear_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void refresh();

  ProviderContainer& container_;
  CustomerBarOptions options_;
  MaterialIcon* person_;
  ElidedLabel* name_;
  MaterialIcon* arrow_;
  QPushButton* clear_;
};

}  // namespace morvado

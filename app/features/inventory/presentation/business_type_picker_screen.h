// "What is your business type?": the first-run choice of shop kind (and, from
// the settings, a change of it). It stores nothing: the caller gets the kind.
#pragma once

#include "features/inventory/data/business_type_choices.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace morvado {

class BusinessTypePickerScreen : public QWidget {
  Q_OBJECT

 public:
  struct Callbacks {
    std::function<void(BusinessType)> onSelected;  // required
    std::function<void()> onBack;                  // shows the app bar with a back button
    std::function<void()> onJoinAsWaiter;          // shows the join-as-waiter button
  };

  explicit BusinessTypePickerScreen(Callbacks callbacks, QWidget* parent = nullptr);

  QLineEdit* searchField() const { return search_; }
  QPushButton* joinAsWaiterButton() const { return joinAsWaiter_; }
  // The tiles shown, in order, and the group headings.
  QList<QWidget*> tiles() const;
  QStringList groupHeadings() const;
  bool showsNoMatch() const;

 private:
  void rebuildList();

  Callbacks callbacks_;
  QLineEdit* search_;
  QWidget* list_;
  QVBoxLayout* listLayout_;
  QPushButton* joinAsWaiter_ = nullptr;
};

}  // namespace morvado

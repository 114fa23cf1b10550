// The HSN search of the item editor: the built-in list of common HSN
// headings, narrowed as the user types; a pick gives the entry, whose code
// and GST rate the editor fills in.
//
//   std::optional<HsnInfo> picked = co_await HsnSearchDialog::show(this);
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "features/inventory/data/hsn_codes.h"

#include <QDialog>
#include <QPointer>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QStackedLayout;

namespace morvado {

// "GST Slab: 18.0%".
QString gstSlabText(double rate);

class HsnSearchDialog : public QDialog {
  Q_OBJECT

 public:
  explicit HsnSearchDialog(QWidget* parent = nullptr);

  // Shows the dialog over `context`; none when it is closed without a pick.
  static Task<std::optional<HsnInfo>> show(QPointer<QWidget> context);
  using QDialog::show;

  std::optional<HsnInfo> picked() const { return picked_; }
  QLineEdit* searchField() const { return search_; }
  const std::vector<HsnInfo>& results() const { return results_; }
  QListWidget* list() const { return list_; }
  bool showsNoMatch() const;

 private:
  void showResults();

  std::vector<HsnInfo> results_;
  std::optional<HsnInfo> picked_;
  QLineEdit* search_;
  QListWidget* list_;
  QLabel* noMatch_;
  QStackedLayout* stack_;
};

}  // namespace morvado

// Sales returns against one saved bill: load it by the number on its receipt
// (its bill number, or the invoice number a GST receipt prints), enter how
// much of each line comes back, pick how the refund was paid, and submit. The
// return service checks again as it writes that the bill still has no return,
// so a second press or a second screen records nothing more.
//
//   return std::make_unique<ReturnsScreen>(container, [&container] { container.read(goRouterProvider)->pop(); });
#pragma once

// moc cannot read the coroutine headers; it needs none of their names.
#ifndef Q_MOC_RUN
#include "core/utils/task.h"
#endif

#include "core/providers/provider_container.h"
#include "features/billing/data/bill_with_items.h"
#include "features/billing/data/sales_return_service.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace morvado {

class ReturnsScreen : public QWidget {
  Q_OBJECT

 public:
  ReturnsScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent = nullptr);

  void loadBill();
  void submit();

  QLineEdit* billField() const { return billField_; }
  QComboBox* refundMode() const { return refundMode_; }
  QPushButton* submitButton() const { return submit_; }
  // One field per line of the loaded bill, in line order; empty with no bill.
  const std::vector<QLineEdit*>& quantityFields() const { return quantities_; }
  const std::optional<BillWithItems>& loaded() const { return loaded_; }
  // Whether a load or a submission is being awaited.
  bool busy() const { return loading_ || submitting_; }

 private:
  static Task<void> loadSteps(QPointer<ReturnsScreen> self, ProviderContainer* container, QString typed);
  static Task<void> submitSteps(QPointer<ReturnsScreen> self, ProviderContainer* container, std::int64_t billId,
                                std::vector<SalesReturnLineInput> lines, QString refundMode);
  void showBill(BillWithItems bill, const std::set<std::int64_t>& fractionalItems);
  void clearBill();

  ProviderContainer& container_;
  QLineEdit* billField_;
  QWidget* billPanel_;
  QComboBox* refundMode_;
  QTableWidget* table_;
  QPushButton* submit_;
  std::vector<QLineEdit*> quantities_;
  std::optional<BillWithItems> loaded_;
  bool loading_ = false;
  bool submitting_ = false;
};

}  // namespace morvado

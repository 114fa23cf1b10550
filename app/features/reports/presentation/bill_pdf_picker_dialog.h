// "Bill PDF": the choice of one bill for its A4 invoice, from the newest 40 bills (live and archived, voided ones
// too), newest chosen at first; "Load older bills…" adds the next 40 while the last load came back full.
//
//   auto* picker = new BillPdfPickerDialog(container, firstBills, screen);
//   if (co_await awaitDialog(picker) == QDialog::Accepted) use(picker->chosenBillId());
#pragma once

#include "core/database/generated/bills_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <optional>
#include <vector>

class QButtonGroup;
class QPushButton;
class QVBoxLayout;

namespace morvado {

class BillPdfPickerDialog : public QDialog {
 public:
  static constexpr int kBillsPerLoad = 40;

  // `first`: the first load, at least one bill.
  BillPdfPickerDialog(ProviderContainer& container, std::vector<Bill> first, QWidget* parent = nullptr);

  std::optional<std::int64_t> chosenBillId() const;
  int loadedCount() const { return static_cast<int>(bills_.size()); }
  // "Load older bills…"; none once a load came back short.
  QPushButton* loadOlderButton() const { return loadOlder_; }
  QPushButton* downloadButton() const { return download_; }

  // "#12 · Dec 5 · 240": the id, the day and the total in whole rupees; " · VOID" after a voided bill.
  static QString choiceText(const Bill& bill);

 private:
  void addChoices(const std::vector<Bill>& bills, bool full);
  static Task<void> loadOlder(QPointer<BillPdfPickerDialog> dialog, ProviderContainer* container, int offset);

  ProviderContainer& container_;
  std::vector<Bill> bills_;
  QButtonGroup* choices_ = nullptr;
  QVBoxLayout* list_ = nullptr;
  QPushButton* loadOlder_ = nullptr;
  QPushButton* download_ = nullptr;
};

}  // namespace morvado

// The register's dialogs over a real database file: the cart of the register
// fixture, a window that shows the app's messages, and saved bills with lines.
#pragma once

#include "billing/register_fixture.h"
#include "core/database/generated/bill_items_table.h"
#include "core/database/generated/bills_table.h"
#include "core/database/generated/stock_movements_table.h"
#include "core/widgets/app_snack_bar.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace morvado::testing {

// A line to store with a saved bill. Without an itemId it is a typed line that belongs to no stock
// item.
struct SavedLine {
  std::optional<std::int64_t> itemId;
  QString name = QStringLiteral("Line");
  // Must not be zero, because the unit price is found by dividing the total by it.
  double quantity = 1;
  double total = 10;
};

class SavedBillDialogsTest : public RegisterTest {
 protected:
  SavedBillDialogsTest() {
    // host is a member, so it is already built when this body runs. It has to be shown, or dialogs
    // opened over it would not count as visible in openDialog.
    host.resize(1000, 700);
    SnackBarMessenger::install(&host, clock);
    host.show();
  }

  // Fills in only the fields the caller left out. The bill total is not added up from the lines,
  // and no stock is taken, so a test that voids the bill sees stock rise above its opening level.
  std::int64_t addBill(BillsCompanion bill, const std::vector<SavedLine>& lines = {}) {
    std::shared_ptr<AppDatabase> db = database();
    if (!bill.billDateTime.present()) bill.billDateTime = clock->now();
    if (!bill.totalAmount.present()) bill.totalAmount = 10.0;
    if (!bill.paymentMode.present()) bill.paymentMode = QStringLiteral("Cash");
    const std::int64_t id = await(db->insert(db->bills(), std::move(bill)));
    for (const SavedLine& line : lines) {
      // The unit price follows from the total: 90 for 1.5 gives 60.
      await(db->insert(db->billItems(), BillItemsCompanion::insert(id, line.name, line.total / line.quantity, 0,
                                                                   line.quantity, line.total, {.itemId = line.itemId})));
    }
    return id;
  }
  Bill bill(std::int64_t id) {
    std::shared_ptr<AppDatabase> db = database();
    return await(db->select(db->bills()).where(db->bills().id.equals(id)).getSingle());
  }
  std::vector<StockMovement> movements() {
    std::shared_ptr<AppDatabase> db = database();
    return await(db->select(db->stockMovements()).orderBy({db->stockMovements().id.asc()}).get());
  }
  double stockOf(std::int64_t itemId) {
    std::shared_ptr<AppDatabase> db = database();
    return await(db->select(db->items()).where(db->items().id.equals(itemId)).getSingle()).stockQty;
  }
  // Answers an empty text when no messenger is installed, so waiting tests can poll it at any
  // time.
  static QString snackBarText() {
    return scaffoldMessengerKey() && scaffoldMessengerKey()->current() ? scaffoldMessengerKey()->current()->message()
                                                                       : QString();
  }
  // Closed dialogs may still be children of the host, so only a visible one counts; null means
  // none is open.
  template <class D>
  D* openDialog() const {
    for (D* dialog : host.findChildren<D*>()) {
      if (dialog->isVisible()) return dialog;
    }
    return nullptr;
  }

  QWidget host;
};

}  // namespace morvado::testing

/*
 * Drives reprinting of stored bills from the counter and checks the bytes sent to the printer
 * queue, the message shown and the stored bill. With a printer connected a bill goes out at once,
 * or after a dialog for the customer's details when bills may be modified; without one it is
 * offered as a PDF. Flows without a dialog run to completion in place, while those with one are
 * started in the background so that the test can press the buttons. The choice of the last bill
 * and the PDF file name are tested at the end.
 */
#include "features/billing/data/bill_repository.h"
#include "features/billing/presentation/bill_reprint.h"
#include "features/billing/presentation/print_last_bill.h"
#include "features/hardware/data/bill_receipt_pdf.h"
#include "features/hardware/data/raw_receipt_text.h"
#include "features/hardware/data/receipt_print_preparation.h"
#include "features/hardware/presentation/bill_customer_info_dialog.h"
#include "features/hardware/presentation/bill_pdf_options_sheet.h"
#include "core/widgets/device_snack_colors.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "hardware/counter_fixture.h"
#include "support/clipped_texts.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace morvado::testing {
namespace {

// Looks through the top-level widgets for a visible one of the wanted type, so a dialog that is
// closed but not yet deleted isn't taken for an open one. Returns null until the window appears,
// which lets a test poll it.
template <class W>
W* openWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* found = qobject_cast<W*>(widget); found != nullptr && found->isVisible()) return found;
  }
  return nullptr;
}

// The button that reads `text` on screen.
QPushButton* buttonIn(QWidget* parent, const QString& text) {
  for (QPushButton* button : parent->findChildren<QPushButton*>()) {
    // The accessible name is the second chance, for a button whose visible text differs. Callers
    // click the result directly, so the wanted text has to exist in the window.
    if (shownButtonText(button->text()) == text || button->accessibleName() == text) return button;
  }
  return nullptr;
}

class BillReprintTest : public CounterPrintingTest {
 protected:
  // Raw mode sends plain receipt bytes, which can be compared with a receipt built by the test.
  // The shop profile is loaded before a test copies it and saves it back.
  BillReprintTest() {
    runTaskToCompletion(container->read(preferencesProvider)->setString("print_mode", "raw"));
    runTaskToCompletion(container->notifier(shopProfileProvider)->loaded());
  }

  // Changes one field on a copy of the current profile and saves the whole. Set to false it keeps
  // the customer dialog away, which the tests that run a reprint to completion need: nobody would
  // be there to answer it.
  void allowBillModification(bool allowed) {
    const ShopProfile profile = container->read(shopProfileProvider);
    runTaskToCompletion(
        container->notifier(shopProfileProvider)->saveProfile(profile.copyWith({.allowBillModification = allowed})));
  }

  // The receipt the register prints for the stored bill, in raw mode with the default settings.
  QByteArray receiptOf(std::int64_t billId) const {
    // Reads the bill afresh on each call, so the result reflects the row at that moment and not at
    // the time of printing. The bytes come from the register's own builder; comparing with them
    // shows which bill and settings were printed, not how the layout should look.
    const std::optional<BillWithItems> stored =
        runTaskToCompletion(container->read(billRepositoryProvider)->getBillWithItems(billId));
    EXPECT_TRUE(stored.has_value());
    const ShopProfile profile = container->read(shopProfileProvider);
    return runTaskToCompletion(buildRawReceiptBytes({.bill = stored->bill,
                                                     .items = stored->items,
                                                     .profile = profile,
                                                     .currencySymbol = "$",
                                                     .format = ReceiptFormatSettings::fromProfile(profile),
                                                     .footerLines = resolveReceiptFooterLines(profile)}));
  }

  // The bill must exist, as the result is dereferenced without a check.
  Bill storedBill(std::int64_t billId) const {
    return runTaskToCompletion(container->read(billRepositoryProvider)->getBillWithItems(billId))->bill;
  }

  // Starts the task and lets the test answer its dialogs; `done` turns true at its end.
  void start(Task<void> task) {
    // The lambda captures nothing and receives the task and the flag as parameters, which the
    // coroutine keeps for its whole life. Captures would be lost with the temporary lambda at the
    // end of this statement.
    spawn([](Task<void> work, bool* finished) -> Task<void> {
      co_await std::move(work);
      *finished = true;
    }(std::move(task), &done));
  }

  // Stays true once a task has ended, so a test that starts a second one sets it back to false
  // first; otherwise its wait would end at once.
  bool done = false;
};

struct StoredBillCase {
  const char* name;
  const char* status;
  bool archived;
};

// Runs for bills that are no longer live, one voided and one archived. Unlike the last-bill
// command below, a reprint by id accepts an archived bill.
class StoredBillReprintTest : public BillReprintTest, public ::testing::WithParamInterface<StoredBillCase> {};

TEST_P(StoredBillReprintTest, TheStoredBillPrintsAgainAsItWasWritten) {
  allowBillModification(false);
  connectUsb();
  const std::int64_t billId = addBill(7, "Masala Chai", 90, GetParam().status, GetParam().archived);
  runTaskToCompletion(reprintBill(&host, *container, billId));

  ASSERT_EQ(queues->sent.size(), 1u);
  // Compared as hex so that a failure prints readable text even for control bytes in the receipt.
  EXPECT_EQ(queues->sent.front().second.toHex(), receiptOf(billId).toHex());
  ASSERT_EVENTUALLY(snackText() == "Bill printed successfully!");
  EXPECT_EQ(snackBar()->background(), kSnackBarGreen);
  EXPECT_EQ(container->read(printerStatusProvider).printActivity, QString("Print complete"));
}

INSTANTIATE_TEST_SUITE_P(Bills, StoredBillReprintTest,
                         ::testing::Values(StoredBillCase{"Voided", "voided", false},
                                           StoredBillCase{"Archived", "completed", true}),
                         [](const ::testing::TestParamInfo<StoredBillCase>& info) { return std::string(info.param.name); });

TEST_F(BillReprintTest, AMissingBillOrAFailedSendIsSaidInRedAndNeverThrown) {
  allowBillModification(false);
  connectUsb();
  // No bill has this id. The reprint ends before the printer is reached, so the queue stays empty.
  runTaskToCompletion(reprintBill(&host, *container, 404));
  ASSERT_EVENTUALLY(snackText() == "Bill not found");
  EXPECT_EQ(snackBar()->background(), kDeviceSnackRed);
  EXPECT_TRUE(queues->sent.empty());

  addBill(8, "Samosa", 20);
  // The queue now refuses the data. An exception leaving reprintBill would surface in the next
  // call and fail the test; instead its text becomes part of the message.
  queues->sendFails = true;
  runTaskToCompletion(reprintBill(&host, *container, 8));
  ASSERT_EVENTUALLY(snackText() == "Print failed: Exception: The printer did not take the data.");
  EXPECT_EQ(snackBar()->background(), kDeviceSnackRed);
  EXPECT_EQ(container->read(printerStatusProvider).printActivity, QString("Print failed"));
}

TEST_F(BillReprintTest, SaveAndPrintStoresTheCorrectedCustomerBeforePrintingAndSkipChangesNothing) {
  // Modification is left at its default here, and the customer dialog opens.
  connectUsb();
  addBill(9, "Vada Pav", 40);
  start(reprintBill(&host, *container, 9));
  ASSERT_EVENTUALLY(openWindow<BillCustomerInfoDialog>() != nullptr);
  buttonIn(openWindow<BillCustomerInfoDialog>(), "Skip")->click();
  ASSERT_EVENTUALLY(done);
  // Skip still prints, but the bill isn't marked as modified and, having no customer, its receipt
  // has no name line.
  EXPECT_FALSE(storedBill(9).isModified);
  ASSERT_EQ(queues->sent.size(), 1u);
  EXPECT_FALSE(queues->sent.back().second.contains("Name: "));

  // Reset for the second run on the same bill.
  done = false;
  start(reprintBill(&host, *container, 9));
  ASSERT_EVENTUALLY(openWindow<BillCustomerInfoDialog>() != nullptr);
  BillCustomerInfoDialog* dialog = openWindow<BillCustomerInfoDialog>();
  // The spaces around the name are there to be trimmed: the bill stores "Asha Rao".
  dialog->nameField()->setText("  Asha Rao ");
  dialog->phoneField()->setText("9845012345");
  buttonIn(dialog, "Save & print")->click();
  ASSERT_EVENTUALLY(done);
  const Bill changed = storedBill(9);
  EXPECT_EQ(changed.customerName, QString("Asha Rao"));
  EXPECT_EQ(changed.customerPhone, QString("9845012345"));
  EXPECT_EQ(changed.customerId, std::nullopt) << "no customer has that phone";
  EXPECT_TRUE(changed.isModified);
  ASSERT_EQ(queues->sent.size(), 2u);
  EXPECT_TRUE(queues->sent.back().second.contains("Name: Asha Rao"));
  // The expected receipt is built from the row after the change. Had printing come before saving,
  // the bytes sent would lack the new name and the two would differ.
  EXPECT_EQ(queues->sent.back().second.toHex(), receiptOf(9).toHex()) << "the receipt of the bill as stored now";
}

TEST_F(BillReprintTest, WithoutAPrinterTheBillIsOfferedAsAPdfToSave) {
  allowBillModification(false);
  addBill(11, "Filter Coffee", 35);
  saveDialog->answer = folder.path() + "/bill.pdf";
  start(reprintBill(&host, *container, 11));
  ASSERT_EVENTUALLY(openWindow<BillPdfOptionsSheet>() != nullptr);
  BillPdfOptionsSheet* sheet = openWindow<BillPdfOptionsSheet>();
  QStringList texts;
  for (QLabel* label : sheet->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains("No printer connected.")) << texts.join(" | ").toStdString();
  // Exactly one label carries the bill's number, followed by further text that the test leaves
  // open.
  EXPECT_TRUE(texts.filter("Bill #11 · ").size() == 1) << texts.join(" | ").toStdString();
  sheet->entry(BillPdfAction::save)->click();
  ASSERT_EVENTUALLY(done);

  ASSERT_EQ(saveDialog->asked.size(), 1u);
  // The dialog is asked with a title and a suggested name made from the bill number; the chosen
  // path may differ, as it does here.
  EXPECT_EQ(saveDialog->asked.front(), std::make_pair(QString("Save bill PDF"), QString("Bill_11.pdf")));
  QFile saved(saveDialog->answer);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // A PDF file begins with these four characters, so a document was really written to the chosen
  // path.
  EXPECT_TRUE(saved.readAll().startsWith("%PDF"));
  EXPECT_TRUE(queues->sent.empty());
}

// Modification is at its default, yet the PDF sheet is the first window to answer: without a
// printer the customer dialog doesn't come before it. Rejecting the sheet ends the task with no
// save dialog and no message.
TEST_F(BillReprintTest, ClosingThePdfSheetWithoutAChoiceDoesNothing) {
  addBill(12, "Idli", 30);
  start(reprintBill(&host, *container, 12));
  ASSERT_EVENTUALLY(openWindow<BillPdfOptionsSheet>() != nullptr);
  openWindow<BillPdfOptionsSheet>()->reject();
  ASSERT_EVENTUALLY(done);
  EXPECT_TRUE(saveDialog->asked.empty());
  EXPECT_EQ(snackBar(), nullptr);
}

// A set of bills and the id expected on paper. An empty id means that nothing is printed and the
// user is told so.
struct LastBillCase {
  const char* name;
  std::vector<StoredBillCase> bills;  // added with ids 1, 2, … in order
  std::optional<std::int64_t> printed;
};

class PrintLastBillTest : public BillReprintTest, public ::testing::WithParamInterface<LastBillCase> {};

TEST_P(PrintLastBillTest, TheNewestLiveBillIsReprintedWhateverItsStatus) {
  allowBillModification(false);
  connectUsb();
  std::int64_t id = 0;
  for (const StoredBillCase& bill : GetParam().bills) {
    // Ids count up from 1 in list order, so the last entry of a case is its newest bill.
    ++id;
    addBill(id, QStringLiteral("Line %1").arg(id), 10, bill.status, bill.archived);
  }
  runTaskToCompletion(printLastBill(&host, *container));

  // The case without an expected bill returns early, before the id is dereferenced below.
  if (!GetParam().printed) {
    ASSERT_EVENTUALLY(snackText() == "No bills to print yet.");
    EXPECT_TRUE(queues->sent.empty());
    return;
  }
  ASSERT_EQ(queues->sent.size(), 1u);
  EXPECT_EQ(queues->sent.front().second.toHex(), receiptOf(*GetParam().printed).toHex());
}

// With bill 2 voided, 2 is printed, since a void doesn't disqualify it. With bill 2 archived, the
// choice falls back to 1, and if the sole bill is archived there is nothing to print.
INSTANTIATE_TEST_SUITE_P(
    Bills, PrintLastBillTest,
    ::testing::Values(LastBillCase{"NoBills", {}, std::nullopt},
                      LastBillCase{"OnlyArchived", {{"a", "completed", true}}, std::nullopt},
                      LastBillCase{"NewestVoided", {{"a", "completed", false}, {"b", "voided", false}}, 2},
                      LastBillCase{"ArchiveIgnored", {{"a", "completed", false}, {"b", "completed", true}}, 1}),
    [](const ::testing::TestParamInfo<LastBillCase>& info) { return std::string(info.param.name); });

TEST(BillPdfFileName, TheNumberIsCleanedIntoASafeFileName) {
  struct Case {
    std::optional<QString> invoiceNo;
    std::optional<std::int64_t> billNumber;
    QString fileName;
  };
  // The invoice number comes first, then the bill number, then the row id 118; a blank invoice
  // number counts as absent. Letters A to Z, digits, underscores and hyphens stay, while a slash,
  // space or dot becomes a hyphen. The Hindi word is three UTF-16 units long, hence three hyphens
  // before the 9.
  const std::vector<Case> cases{
      {"INV/24-25/0007", 42, "Bill_INV-24-25-0007.pdf"},
      {std::nullopt, 42, "Bill_42.pdf"},
      {std::nullopt, std::nullopt, "Bill_118.pdf"},
      {"  ", 42, "Bill_42.pdf"},
      {"GST_A 1.2", std::nullopt, "Bill_GST_A-1-2.pdf"},
      {QString::fromUtf8("बिल9"), std::nullopt, "Bill_---9.pdf"},
  };
  for (const Case& wanted : cases) {
    const Bill bill{.id = 118, .billNumber = wanted.billNumber, .invoiceNo = wanted.invoiceNo};
    EXPECT_EQ(billPdfFileName(bill), wanted.fileName) << wanted.invoiceNo.value_or("none").toStdString();
  }
  // The cleaning applies to the file name alone; the slashes survive in the number shown to the
  // user.
  EXPECT_EQ(billDisplayNumber(Bill{.id = 1, .invoiceNo = "INV/24-25/0007"}), QString("INV/24-25/0007"))
      << "the sheet's title keeps the invoice number as written";
}

}  // namespace
}  // namespace morvado::testing

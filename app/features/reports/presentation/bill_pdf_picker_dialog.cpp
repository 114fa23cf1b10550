/*
 * Builds the dialog around one growing list of radio buttons and turns the checked button back
 * into a bill id. The constructor lays out the list, then feeds the first bills through
 * addChoices, the same path loadOlder uses for later ones. bills_ and the button group grow in
 * step, so a button's id in the group is the index of its bill, which chosenBillId relies on. The
 * number of bills already listed doubles as the offset of the next read.
 */
#include "features/reports/presentation/bill_pdf_picker_dialog.h"

#include "core/widgets/theme_roles.h"
#include "features/billing/data/bill_repository.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace morvado {

namespace {

constexpr int kBillPdfPickerWidth = 440;
constexpr int kBillPdfPickerHeight = 400;

}  // namespace

// The total is rounded to the nearest whole number, halves away from zero: 239.5 and 240.49 both
// show as 240.
QString BillPdfPickerDialog::choiceText(const Bill& bill) {
  QString text = QStringLiteral("#%1 \u00b7 %2 \u00b7 %3")
                     .arg(bill.id)
                     .arg(bill.billDateTime.toString(QStringLiteral("MMM d")))
                     .arg(std::llround(bill.totalAmount));
  // A voided bill may still be wanted as a PDF, but never taken for a sale.
  if (bill.status == QString::fromLatin1(kVoidedBillStatus)) text += QStringLiteral(" \u00b7 VOID");
  return text;
}

BillPdfPickerDialog::BillPdfPickerDialog(ProviderContainer& container, std::vector<Bill> first, QWidget* parent)
    : QDialog(parent), container_(container) {
  setObjectName(QStringLiteral("billPdfPicker"));
  setWindowTitle(QStringLiteral("Bill PDF"));
  auto* column = new QVBoxLayout(this);
  // As large as what it shows, whatever the window.
  column->setSizeConstraint(QLayout::SetFixedSize);
  auto* title = new QLabel(windowTitle(), this);
  setTextStyle(title, TextStyle::titleLarge);
  column->addWidget(title);

  auto* content = new QWidget(this);
  content->setFixedSize(kBillPdfPickerWidth, kBillPdfPickerHeight);
  auto* inner = new QVBoxLayout(content);
  inner->setContentsMargins(0, 0, 0, 0);
  auto* heading = new QLabel(QStringLiteral("Select bill"), content);
  heading->setStyleSheet(QStringLiteral("font-weight: 600;"));
  inner->addWidget(heading);
  // Created without a parent; the scroll area takes ownership in setWidget below.
  auto* rows = new QWidget;
  list_ = new QVBoxLayout(rows);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(2);
  choices_ = new QButtonGroup(this);
  loadOlder_ = new QPushButton(QStringLiteral("Load older bills\u2026"), rows);
  loadOlder_->setObjectName(QStringLiteral("billPdfLoadOlder"));
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
  // one. The three buttons here all opt out.
  loadOlder_->setAutoDefault(false);
  setButtonKind(loadOlder_, ButtonKind::text);
  // Disabled before the read starts: a second click during it would use the same offset and list
  // the same bills twice. addChoices enables the button again after a full load.
  connect(loadOlder_, &QPushButton::clicked, this, [this] {
    loadOlder_->setEnabled(false);
    spawn(loadOlder(this, &container_, loadedCount()));
  });
  // The button and the stretch must be in the layout before the first addChoices, which inserts
  // ahead of these last two items.
  list_->addWidget(loadOlder_);
  list_->addStretch();
  auto* scroll = new QScrollArea(content);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(rows);
  inner->addWidget(scroll, 1);
  column->addWidget(content);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("billPdfCancel"));
  cancel->setAutoDefault(false);
  setButtonKind(cancel, ButtonKind::text);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(cancel);
  download_ = new QPushButton(QStringLiteral("Download PDF"), this);
  download_->setObjectName(QStringLiteral("billPdfDownload"));
  download_->setAutoDefault(false);
  setButtonKind(download_, ButtonKind::filled);
  connect(download_, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(download_);
  column->addLayout(buttons);

  const bool full = static_cast<int>(first.size()) == kBillsPerLoad;
  addChoices(first, full);
  if (!choices_->buttons().isEmpty()) choices_->buttons().first()->setChecked(true);
}

// Appends the bills below those already listed. `full` says whether the load reached its limit; a
// shorter one means nothing older is left, so the button goes. With exactly 80 bills the second
// load is still full, and the third, empty one hides it.
void BillPdfPickerDialog::addChoices(const std::vector<Bill>& bills, bool full) {
  for (const Bill& bill : bills) {
    auto* choice = new QRadioButton(choiceText(bill));
    choice->setObjectName(QStringLiteral("billPdfChoice"));
    // The id is taken before push_back, so it equals the index the bill is about to get: the first
    // bill of the second load gets 40.
    choices_->addButton(choice, static_cast<int>(bills_.size()));
    // Before "Load older bills…" and the stretch.
    list_->insertWidget(list_->count() - 2, choice);
    bills_.push_back(bill);
  }
  loadOlder_->setVisible(full);
  loadOlder_->setEnabled(full);
}

// Static, with the dialog held through a QPointer, because the dialog can be destroyed during the
// read. After the await the pointer is checked before anything of the dialog is touched.
Task<void> BillPdfPickerDialog::loadOlder(QPointer<BillPdfPickerDialog> dialog, ProviderContainer* container,
                                          int offset) {
  const std::vector<Bill> older = co_await container->read(billRepositoryProvider)->getAllBills(kBillsPerLoad, offset);
  if (!dialog) co_return;
  dialog->addChoices(older, static_cast<int>(older.size()) == kBillsPerLoad);
}

// checkedId is -1 when no button is checked, which gives nullopt, as does an index outside bills_.
std::optional<std::int64_t> BillPdfPickerDialog::chosenBillId() const {
  const int index = choices_->checkedId();
  if (index < 0 || index >= static_cast<int>(bills_.size())) return std::nullopt;
  return bills_[static_cast<std::size_t>(index)].id;
}

}  // namespace morvado

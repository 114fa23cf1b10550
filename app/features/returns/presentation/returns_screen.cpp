/*
 * Takes goods back against a bill: the user loads a sale, types a quantity per line and submits.
 * loadBill starts loadSteps, which looks the bill up and passes it to showBill; submit pairs the
 * typed quantities with the lines of loaded_ and starts submitSteps, which stores the return and
 * clears the screen. Both coroutines hold the screen through a QPointer, because it can close
 * while they wait, and look at it again before touching it. loading_ and submitting_ are raised
 * before a coroutine starts and lowered when it ends.
 */
#include "features/returns/presentation/returns_screen.h"

#include "core/database/app_database.h"
#include "core/database/generated/categories_table.h"
#include "core/database/generated/items_table.h"
#include "core/logging/app_log.h"
#include "core/router/pushed_page.h"
#include "core/utils/double_text.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/data/bill_repository.h"
#include "features/billing/data/gst_series.h"
#include "features/settings/data/gst_settings.h"
#include "domain/payment_mode.h"
#include "features/billing/presentation/register_message_colors.h"
#include "features/inventory/presentation/stock_shot_catalogue.h"
#include "features/returns/presentation/returns_screen_lines.h"
#include "features/returns/presentation/returns_screen_queries.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include <chrono>

namespace morvado {

namespace {

constexpr int kColumnWidth = 720;
constexpr int kQuantityFieldWidth = 72;
constexpr std::chrono::seconds kMessageTime{4};
// The combo box starts on the first entry, so a refund is recorded as cash unless another is
// picked. submitSteps normalizes the shown text before it goes to the database.
const QStringList kRefundModes{QStringLiteral("Cash"), QStringLiteral("Card"), QStringLiteral("UPI")};

void say(const QString& message, const QColor& colour = QColor()) { showAppSnackBar(message, colour, kMessageTime); }

// Bill #7: two catalogue lines, one weighed, and a typed one, with a discount of 10.
Task<void> settleReturnsShot(QPointer<ReturnsScreen> screen, ProviderContainer* container) {
  // Holding the shared pointer keeps the database alive across the inserts below.
  std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
  Task<std::int64_t> category =
      database->insert(database->categories(), CategoriesCompanion::insert(QStringLiteral("Grocery")));
  // The rows go in by dependence: the items need the category's id, and the bill's lines need the
  // ids of the bill and the items.
  const std::int64_t categoryId = co_await std::move(category);
  Task<std::int64_t> rice = database->insert(
      database->items(), ItemsCompanion::insert(QStringLiteral("Basmati rice"), categoryId, 120,
                                                {.stockQty = 20.0, .sellUnit = QStringLiteral("KGS")}));
  const std::int64_t riceId = co_await std::move(rice);
  Task<std::int64_t> soap =
      database->insert(database->items(), ItemsCompanion::insert(QStringLiteral("Neem soap"), categoryId, 35,
                                                                 {.stockQty = 40.0}));
  const std::int64_t soapId = co_await std::move(soap);
  // The total agrees with the lines below: 180 + 70 + 30 = 280, less the discount of 10, is 270.
  Task<std::int64_t> bill = database->insert(
      database->bills(), {.billDateTime = QDateTime(QDate(2025, 1, 31), QTime(10, 5)), .totalAmount = 270.0,
                          .discountAmount = 10.0, .paymentMode = QStringLiteral("Cash"), .billNumber = std::int64_t{7}});
  const std::int64_t billId = co_await std::move(bill);
  // Rice is 1.5 at 120, which makes 180, and soap 2 at 35, which makes 70. The carry bag has no
  // itemId, which makes it the typed line.
  const BillItemsCompanion lines[] = {
      BillItemsCompanion::insert(billId, QStringLiteral("Basmati rice"), 120, 5, 1.5, 180, {.itemId = riceId}),
      BillItemsCompanion::insert(billId, QStringLiteral("Neem soap"), 35, 18, 2, 70, {.itemId = soapId}),
      BillItemsCompanion::insert(billId, QStringLiteral("Carry bag"), 30, 0, 1, 30),
  };
  for (const BillItemsCompanion& line : lines) {
    Task<std::int64_t> inserting = database->insert(database->billItems(), line);
    co_await std::move(inserting);
  }
  // The screen may have been closed while the inserts ran.
  if (!screen) co_return;
  screen->billField()->setText(QStringLiteral("7"));
  screen->loadBill();
  // loadBill only starts the load, so the shot waits for its result. A closed screen also ends the
  // wait.
  co_await untilShown(*container, [screen] { return !screen || screen->loaded(); });
  // The rice line was stored first and is sold by weight, so half a unit is a quantity its field
  // accepts.
  if (screen && !screen->quantityFields().empty()) screen->quantityFields()[0]->setText(QStringLiteral("0.5"));
}

const ShotRegistration kReturnsShot{"returns-screen", [](ProviderContainer& container, const ShotOptions&) {
                                      // The shot has no page to go back to, so the back callback
                                      // does nothing.
                                      auto* screen = new ReturnsScreen(container, [] {});
                                      return ShotSubject{screen, [screen = QPointer(screen), &container] {
                                                           return settleReturnsShot(screen, &container);
                                                         }};
                                    }};

// With fractions, "0.25" and "0,5" pass and "1.2345" does not; without them "1.5" is refused too.
// Both patterns accept empty text, so a field can be cleared while typing, and an empty quantity
// can reach returnLinesFor.
QRegularExpression quantityPattern(bool fractional) {
  // Weighed goods go back in their unit (0.25 kg); counted ones in whole units.
  return QRegularExpression(fractional ? QStringLiteral("[0-9]{0,6}([.,][0-9]{0,3})?") : QStringLiteral("[0-9]{0,6}"));
}

}  // namespace

ReturnsScreen::ReturnsScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("returnsScreen"));
  // The screen draws its own back button, made just below, and says so through this property.
  setProperty(PushedPage::kOwnBackControl, true);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* bar = new QWidget(this);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 8, 16, 8);
  auto* backButton = new QToolButton(bar);
  backButton->setObjectName(QStringLiteral("back"));
  backButton->setAutoRaise(true);
  backButton->setToolTip(QStringLiteral("Back"));
  backButton->setIcon(materialIcon(QStringLiteral("arrow_back"), 22, IconStyle::outlined,
                                   palette().color(QPalette::WindowText)));
  backButton->setIconSize(QSize(22, 22));
  auto* title = new QLabel(QStringLiteral("Returns & refunds"), bar);
  title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
  barRow->addWidget(backButton);
  barRow->addWidget(title, 1);
  outer->addWidget(bar);
  // Calling an empty std::function throws, so a screen built without a callback gets a button that
  // does nothing.
  connect(backButton, &QToolButton::clicked, this, [back = std::move(back)] {
    if (back) back();
  });

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* page = new QWidget(scroll);
  auto* pageRow = new QHBoxLayout(page);
  auto* body = new QWidget(page);
  body->setMaximumWidth(kColumnWidth);
  // The body is centred and stops growing at kColumnWidth, so on a wide window the spare room goes
  // to both sides.
  pageRow->addWidget(body, 1, Qt::AlignTop | Qt::AlignHCenter);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 8, 16, 16);
  column->setSpacing(12);
  auto* intro = new QLabel(QStringLiteral("Load a sale by bill number, enter quantities to return, then submit. Stock "
                                          "is increased and a return record is stored."),
                           body);
  intro->setWordWrap(true);
  column->addWidget(intro);

  auto* loadRow = new QHBoxLayout;
  auto* billColumn = new QVBoxLayout;
  auto* billCaption = new QLabel(QStringLiteral("Bill #"), body);
  setInputLabel(billCaption);
  billField_ = new QLineEdit(body);
  billField_->setObjectName(QStringLiteral("billNumber"));
  // A bill number, or the invoice or credit-note number a GST receipt prints in its place.
  billField_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Za-z/-]{0,24}")), billField_));
  billField_->setPlaceholderText(QStringLiteral("Bill, invoice or credit note no."));
  billColumn->addWidget(billCaption);
  billColumn->addWidget(billField_);
  auto* load = new QPushButton(QStringLiteral("Load"), body);
  load->setObjectName(QStringLiteral("load"));
  setButtonKind(load, ButtonKind::filled);
  loadRow->addLayout(billColumn, 1);
  loadRow->addWidget(load, 0, Qt::AlignBottom);
  column->addLayout(loadRow);
  connect(load, &QPushButton::clicked, this, &ReturnsScreen::loadBill);
  // QLineEdit sends returnPressed only for text its validator accepts. The pattern allows empty
  // text, so Enter in an empty field still reaches loadBill and brings up its message.
  connect(billField_, &QLineEdit::returnPressed, this, &ReturnsScreen::loadBill);

  // Holds what makes sense only with a bill loaded, so that showBill and clearBill can show or
  // hide it as one.
  billPanel_ = new QWidget(body);
  auto* panel = new QVBoxLayout(billPanel_);
  panel->setContentsMargins(0, 0, 0, 0);
  auto* modeCaption = new QLabel(QStringLiteral("Refund recorded as"), billPanel_);
  setInputLabel(modeCaption);
  refundMode_ = new QComboBox(billPanel_);
  refundMode_->setObjectName(QStringLiteral("refundMode"));
  refundMode_->addItems(kRefundModes);
  panel->addWidget(modeCaption);
  panel->addWidget(refundMode_);
  table_ = new QTableWidget(0, 3, billPanel_);
  table_->setObjectName(QStringLiteral("returnLines"));
  table_->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Sold"), QStringLiteral("Return qty")});
  table_->verticalHeader()->hide();
  // The cells themselves are read-only; quantities are typed into the line edits that showBill
  // places in the third column.
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  // The minimum applies to each column, so "Sold" also gets at least 72 + 16 = 88 pixels.
  table_->horizontalHeader()->setMinimumSectionSize(kQuantityFieldWidth + 16);
  // The table asks for the room its rows need, rather than for a default size that ignores them.
  table_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  panel->addWidget(table_);
  submit_ = new QPushButton(QStringLiteral("Submit return"), billPanel_);
  submit_->setObjectName(QStringLiteral("submitReturn"));
  setButtonKind(submit_, ButtonKind::filled);
  panel->addWidget(submit_, 0, Qt::AlignLeft);
  connect(submit_, &QPushButton::clicked, this, &ReturnsScreen::submit);
  column->addWidget(billPanel_);
  column->addStretch();
  billPanel_->hide();

  scroll->setWidget(page);
  outer->addWidget(scroll, 1);
}

// Ignored while another step is running. A bill already on screen stays there until the new one
// has been found, so a mistyped number does not lose the quantities entered.
void ReturnsScreen::loadBill() {
  if (busy()) return;
  const QString typed = billField_->text().trimmed();
  if (typed.isEmpty()) {
    say(QStringLiteral("Enter a valid bill number"));
    return;
  }
  // Set before the coroutine starts, because it may finish at once and lower the flag; set
  // afterwards, the flag would stay up and block the screen.
  loading_ = true;
  spawn(loadSteps(this, &container_, typed));
}

// Gathers the outcome in local variables and touches the screen after the last wait. The container
// is passed separately, so that the lookups do not depend on the screen still being there.
Task<void> ReturnsScreen::loadSteps(QPointer<ReturnsScreen> self, ProviderContainer* container, QString typed) {
  std::shared_ptr<AppDatabase> database = container->read(appDatabaseProvider);
  std::optional<BillWithItems> found;
  std::set<std::int64_t> fractional;
  bool returned = false;
  try {
    Task<std::optional<std::int64_t>> finding = findBillIdForReturn(database, typed);
    const std::optional<std::int64_t> billId = co_await std::move(finding);
    if (billId) {
      Task<bool> checking = SalesReturnService::hasReturnForBill(database, *billId);
      returned = co_await std::move(checking);
      // A bill that already has a return is not read at all, which leaves found empty.
      if (!returned) {
        Task<std::optional<BillWithItems>> reading = container->read(billRepositoryProvider)->getBillWithItems(*billId);
        found = co_await std::move(reading);
      }
      if (found) {
        // These ids tell showBill which lines may take a fraction.
        Task<std::set<std::int64_t>> units = fractionalItemsOf(database, found->items);
        fractional = co_await std::move(units);
      }
    }
  } catch (...) {
    // The screen stays as it was.
    AppLog::w(QStringLiteral("Loading a bill for a return failed"), std::current_exception());
    // Without this, a failed lookup would leave the screen busy and block the next try.
    if (self) self->loading_ = false;
    co_return;
  }
  if (!self) co_return;
  self->loading_ = false;
  // The order of the cases matters. An earlier return also leaves found empty, so it has to be
  // tested before "Bill not found", and the voided status can be read only once a bill is known to
  // be there.
  if (returned) {
    say(QStringLiteral("A return is already recorded for this bill."), kRegisterRed);
  } else if (!found) {
    say(QStringLiteral("Bill not found"));
  } else if (found->bill.status == QString::fromLatin1(kVoidedBillStatus)) {
    say(QStringLiteral("This bill was voided \u2014 nothing to return."), kRegisterRed);
  } else {
    self->showBill(std::move(*found), fractional);
  }
}

// Row number, position in quantities_ and position in bill.items are the same index. submit relies
// on this when it matches the texts to the lines.
void ReturnsScreen::showBill(BillWithItems bill, const std::set<std::int64_t>& fractionalItems) {
  table_->clearContents();
  // quantities_ holds bare pointers to fields the table owns, so it is emptied together with the
  // cells.
  quantities_.clear();
  table_->setRowCount(static_cast<int>(bill.items.size()));
  for (int row = 0; row < static_cast<int>(bill.items.size()); ++row) {
    const BillItem& line = bill.items[static_cast<std::size_t>(row)];
    table_->setItem(row, 0, new QTableWidgetItem(line.itemName));
    auto* sold = new QTableWidgetItem(doubleToText(line.quantity));
    sold->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table_->setItem(row, 1, sold);
    // Starts at 0, so the user types only in the rows that come back.
    auto* field = new QLineEdit(QStringLiteral("0"), table_);
    field->setObjectName(QStringLiteral("returnQty_%1").arg(row));
    field->setFixedWidth(kQuantityFieldWidth);
    // A typed line has no itemId and so no unit to look up; it is returned in whole units.
    const bool fractional = line.itemId && fractionalItems.contains(*line.itemId);
    // A line edit does not own its validator, so the field is made its parent and deletes it.
    field->setValidator(new QRegularExpressionValidator(quantityPattern(fractional), field));
    // A number field: a scanner's burst into it is refused as a code.
    field->setInputMethodHints(fractional ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
    // The table takes the field over and deletes it with the cell; quantities_ only refers to it.
    table_->setCellWidget(row, 2, field);
    quantities_.push_back(field);
  }
  table_->resizeColumnToContents(1);
  // As wide as the field, and as its heading needs.
  const QHeaderView* header = table_->horizontalHeader();
  // With a heading 70 wide and a margin of 4, the heading needs 70 + 16 + 8 = 94 and the field's
  // 96 wins; a heading 90 wide gives 114.
  table_->setColumnWidth(2, std::max(kQuantityFieldWidth + 24,
                                     header->fontMetrics().horizontalAdvance(QStringLiteral("Return qty")) +
                                         4 * header->style()->pixelMetric(QStyle::PM_HeaderMargin) + 8));
  // The bill is moved last, since the loop above still reads its lines.
  loaded_ = std::move(bill);
  billPanel_->show();
}

// With loaded_ empty, submit does nothing until another bill is loaded. The refund mode is left as
// it was, so the next bill starts with the last one picked.
void ReturnsScreen::clearBill() {
  loaded_.reset();
  quantities_.clear();
  table_->clearContents();
  table_->setRowCount(0);
  billField_->clear();
  billPanel_->hide();
}

// Checks the input on the spot and leaves the saving to submitSteps. Without a loaded bill, or
// while a step is running, a click does nothing.
void ReturnsScreen::submit() {
  if (!loaded_ || busy()) return;
  QStringList typed;
  // One text per bill line, in row order, zeros included, so that returnLinesFor can match them by
  // position.
  for (QLineEdit* field : quantities_) typed << field->text();
  ReturnLines built = returnLinesFor(*loaded_, typed);
  // Nothing has been sent or locked yet, so the user can correct the quantity and submit again.
  if (built.error) {
    say(*built.error);
    return;
  }
  // Both are set before the coroutine starts, because submitSteps undoes them when it ends, which
  // may be at once.
  submitting_ = true;
  submit_->setEnabled(false);
  // The bill's id and the refund mode are copied now, so a later change on the screen does not
  // alter a return under way. loaded_ stays set until the return is stored.
  spawn(submitSteps(this, &container_, loaded_->bill.id, std::move(built.lines), refundMode_->currentText()));
}

Task<void> ReturnsScreen::submitSteps(QPointer<ReturnsScreen> self, ProviderContainer* container,
                                      std::int64_t billId, std::vector<SalesReturnLineInput> lines,
                                      QString refundMode) {
  // Carries the error past the try block, so that success and failure share the clean-up below.
  std::optional<QString> failure;
  try {
    // Stays empty when GST invoicing is off; the return is then submitted without a credit-note
    // plan.
    std::optional<GstNumberPlan> creditNote;
    if (container->read(gstInvoicingEnabledProvider)) {
      Task<GstNumberPlan> planning = container->read(gstSeriesProvider)->creditNotePlan();
      creditNote = co_await std::move(planning);
    }
    // The credit-note number is drawn inside the return's transaction: a failed return uses none.
    Task<std::int64_t> saving = SalesReturnService::submitReturn(container->read(appDatabaseProvider), creditNote,
                                                                 std::move(lines), billId,
                                                                 normalizePaymentModeForDatabase(refundMode));
    co_await std::move(saving);
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  // Closing the screen does not undo the return; there is just nothing left to update.
  if (!self) co_return;
  // Lowered on success and failure alike, or the button would stay disabled after an error.
  self->submitting_ = false;
  self->submit_->setEnabled(true);
  if (failure) {
    say(QStringLiteral("Error: ") + *failure, kRegisterRed);
    // The bill and the typed quantities stay on screen, so the user can try again without loading
    // the bill anew.
    co_return;
  }
  say(QStringLiteral("Return saved and stock updated"), kRegisterGreen);
  // Clearing the bill keeps a second click from submitting the same return again.
  self->clearBill();
}

}  // namespace morvado

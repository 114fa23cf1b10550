/*
 * Shows a searchable customer list and writes the picked customer, or none, to
 * selectedBillingCustomerProvider; the close button leaves that provider as it was. Each search
 * passes through startLoad, which raises the run number and spawns load; load hands its answer to
 * showCustomers, which picks one of four stacked pages from loading_, error_ and customers_. The
 * coroutines are static and hold the sheet by QPointer, so they can outlast it and must test it
 * after each wait. The last part registers a picture of the sheet filled with sample customers.
 */
#include "features/billing/presentation/customer_tagging_sheet.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/data/billing_register_state.h"
#include "features/billing/presentation/customer_tagging_new_customer_dialog.h"
#include "features/billing/presentation/quick_entry_view_list.h"
#include "features/billing/presentation/register_dialogs.h"
#include "features/customers/data/customer_repository.h"
#include "core/widgets/modal_dialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace morvado {

namespace {

// placeAtBottom clamps to these shares of the window's height, so a drag can neither shrink the
// sheet away nor fill the window: in an 800 px window the sheet stays between 280 and 720 px.
constexpr double kLeastHeightShare = 0.35;
constexpr double kMostHeightShare = 0.90;
constexpr int kBottomRoom = 16;

// The radius of 18 is half the fixed side of 36, which turns the square into a circle; change both
// together. The colours are written into the style when the badge is built.
QLabel* avatar(const QString& name, QWidget* parent) {
  auto* badge = new QLabel(nameInitial(name), parent);
  badge->setFixedSize(36, 36);
  badge->setAlignment(Qt::AlignCenter);
  const QColor primary = AppTheme::primaryOf(parent);
  badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 18px; font-weight: bold;")
                           .arg(AppTheme::primaryTint(AppTheme::isDarkAt(parent), {.light = 0.15, .dark = 0.3})
                                    .name(QColor::HexArgb),
                                primary.name()));
  return badge;
}

}  // namespace

// Keeps a reference to the container, which must therefore outlive the sheet. The widgets come
// first, then the connections, then the first search.
CustomerPickerSheet::CustomerPickerSheet(ProviderContainer& container, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), container_(container) {
  setObjectName(QStringLiteral("customerPickerSheet"));
  setWindowTitle(QStringLiteral("Tag customer on bill"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, kBottomRoom);
  column->setSpacing(10);

  handle_ = new QWidget(this);
  handle_->setFixedSize(40, 5);
  handle_->setCursor(Qt::SizeVerCursor);
  handle_->setStyleSheet(QStringLiteral("background: palette(mid); border-radius: 2px;"));
  // The handle is a plain QWidget without a class of its own, so its mouse events are taken in
  // eventFilter.
  handle_->installEventFilter(this);
  column->addWidget(handle_, 0, Qt::AlignHCenter);

  auto* header = new QHBoxLayout;
  auto* heading = new QLabel(QStringLiteral("Tag customer on bill"), this);
  setTextStyle(heading, TextStyle::titleLarge);
  header->addWidget(heading, 1);
  clear_ = new QPushButton(QStringLiteral("Clear"), this);
  setButtonKind(clear_, ButtonKind::text);
  // Buttons in a QDialog are auto-default unless told otherwise. Left on, Enter in the search
  // field could click one of them, for instance Clear, and drop the tag.
  clear_->setAutoDefault(false);
  header->addWidget(clear_);
  auto* close = new QPushButton(this);
  // Without the icon font the button would have no readable face, so a plain text cross stands in
  // for it.
  if (iconFontAvailable(IconStyle::filled)) {
    close->setIcon(materialIcon(QStringLiteral("close"), 20, IconStyle::filled, palette().color(QPalette::Text)));
  } else {
    close->setText(QStringLiteral("✕"));
  }
  close->setFlat(true);
  close->setAutoDefault(false);
  close->setToolTip(QStringLiteral("Close"));
  header->addWidget(close);
  column->addLayout(header);

  search_ = new QLineEdit(this);
  search_->setPlaceholderText(QStringLiteral("Search name or phone"));
  search_->setClearButtonEnabled(true);
  search_->addAction(materialIcon(QStringLiteral("search"), 18, IconStyle::filled, palette().color(QPalette::PlaceholderText)),
                     QLineEdit::LeadingPosition);
  column->addWidget(search_);

  chip_ = new QFrame(this);
  chip_->setObjectName(QStringLiteral("taggedCustomerChip"));
  // The selector names the chip, so the background and the radius do not spread to the label and
  // the button inside it.
  chip_->setStyleSheet(QStringLiteral("#taggedCustomerChip { background: %1; border-radius: 16px; }")
                           .arg(AppTheme::primaryTint(AppTheme::isDarkAt(this)).name(QColor::HexArgb)));
  auto* chipRow = new QHBoxLayout(chip_);
  chipRow->setContentsMargins(6, 2, 4, 2);
  auto* person = new MaterialIcon(QStringLiteral("person"), 18, IconStyle::filled, chip_);
  person->setColor(AppTheme::primaryOf(this));
  chipText_ = new QLabel(chip_);
  auto* chipDelete = new QPushButton(chip_);
  if (iconFontAvailable(IconStyle::filled)) {
    chipDelete->setIcon(materialIcon(QStringLiteral("cancel"), 16, IconStyle::filled, palette().color(QPalette::Text)));
  } else {
    chipDelete->setText(QStringLiteral("✕"));
  }
  chipDelete->setFlat(true);
  chipDelete->setAutoDefault(false);
  chipDelete->setFixedSize(24, 24);
  chipRow->addWidget(person);
  chipRow->addWidget(chipText_);
  chipRow->addWidget(chipDelete);
  column->addWidget(chip_, 0, Qt::AlignLeft);

  addNew_ = new QPushButton(QStringLiteral("Add new customer"), this);
  addNew_->setIcon(materialIcon(QStringLiteral("person_add"), 18, IconStyle::filled, AppTheme::primaryOf(this)));
  setButtonKind(addNew_, ButtonKind::outlined);
  addNew_->setAutoDefault(false);
  column->addWidget(addNew_, 0, Qt::AlignLeft);

  // The order of the addWidget calls fixes the page numbers: 0 busy, 1 error, 2 empty, 3 list.
  // shownState and showCustomers use the bare numbers, so a page put in between must be followed
  // there.
  results_ = new QStackedWidget(this);
  auto* busy = new QWidget(results_);
  auto* busyColumn = new QVBoxLayout(busy);
  busyColumn->addWidget(new CircularProgressIndicator(32, 4, busy), 0, Qt::AlignCenter);
  results_->addWidget(busy);
  errorLabel_ = new QLabel(results_);
  errorLabel_->setAlignment(Qt::AlignCenter);
  errorLabel_->setWordWrap(true);
  results_->addWidget(errorLabel_);
  auto* empty = new QLabel(QStringLiteral("No customers found"), results_);
  empty->setAlignment(Qt::AlignCenter);
  results_->addWidget(empty);
  list_ = new QListWidget(results_);
  list_->setFrameShape(QFrame::NoFrame);
  // A click is final, as it tags and closes, so no row needs to stay highlighted. itemClicked is
  // emitted all the same.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  results_->addWidget(list_);
  column->addWidget(results_, 1);

  // The tag is read once for the chip. selectRow and clearTag both close the sheet after changing
  // it, so the chip is not refreshed later.
  const std::optional<Customer>& tagged = container_.read(selectedBillingCustomerProvider);
  chip_->setVisible(tagged.has_value());
  if (tagged) chipText_->setText(tagged->name + QStringLiteral(" · ") + tagged->phone);

  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(clear_, &QPushButton::clicked, this, &CustomerPickerSheet::clearTag);
  connect(chipDelete, &QPushButton::clicked, this, &CustomerPickerSheet::clearTag);
  connect(addNew_, &QPushButton::clicked, this, [this] { spawn(addNew(this, &container_)); });
  // Each change of the text starts a search at once, with no delay; the run number in startLoad
  // sorts out answers that overlap.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { startLoad(text.trimmed()); });
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* row) { selectRow(list_->row(row)); });
  // Comes last because startLoad switches results_ to the busy page straight away.
  startLoad(QString());
}

// The numbers follow the order in which the constructor fills results_.
QString CustomerPickerSheet::shownState() const {
  switch (results_->currentIndex()) {
    case 0:
      return QStringLiteral("loading");
    case 1:
      return QStringLiteral("error");
    case 2:
      return QStringLiteral("empty");
    default:
      return QStringLiteral("list");
  }
}

// Empty when the last search did not fail, and also while a new one runs, because startLoad resets
// error_.
QString CustomerPickerSheet::errorText() const { return error_.value_or(QString()); }

// Answers from the flag showCustomers stored with the item, not from the provider.
// QListWidget::item gives null for a row outside the list, which counts as not tagged.
bool CustomerPickerSheet::rowMarkedTagged(int row) const {
  QListWidgetItem* item = list_->item(row);
  return item && item->data(Qt::UserRole).toBool();
}

// A row number is also an index into customers_, since showCustomers adds the rows in that order.
// With three customers, 0 to 2 are accepted; -1 and 3 are ignored and the sheet stays open.
void CustomerPickerSheet::selectRow(int row) {
  if (row < 0 || row >= static_cast<int>(customers_.size())) return;
  // The tag is set before accept(), so whoever waits for the sheet to close finds the new customer
  // in place.
  container_.notifier(selectedBillingCustomerProvider)->set(customers_.at(static_cast<std::size_t>(row)));
  accept();
}

// Serves both the Clear button and the chip's cross. It closes the sheet even when no customer was
// tagged.
void CustomerPickerSheet::clearTag() {
  container_.notifier(selectedBillingCustomerProvider)->set(std::nullopt);
  accept();
}

// The flags are set before showCustomers reads them, so the busy page appears at once. Raising
// loadRuns_ makes every earlier search stale: if run 1 is still waiting when a key starts run 2,
// run 1's answer no longer matches and is dropped.
void CustomerPickerSheet::startLoad(const QString& search) {
  loading_ = true;
  error_.reset();
  showCustomers();
  spawn(load(this, &container_, search, ++loadRuns_));
}

// The search text is taken by value so that it survives the wait, and the shared pointer keeps the
// repository alive meanwhile. The container is a bare pointer and must outlive the call.
Task<void> CustomerPickerSheet::load(QPointer<CustomerPickerSheet> self, ProviderContainer* container, QString search,
                                     int run) {
  std::shared_ptr<CustomerRepository> customers = container->read(customerRepositoryProvider);
  std::vector<Customer> found;
  std::optional<QString> failure;
  try {
    // Asks for a single page from offset 0; a longer result is narrowed by typing more, not by
    // paging.
    found = co_await customers->listCustomersPage(kMostResults, 0, search);
  } catch (const std::exception& error) {
    // The text is copied out because the exception is gone once the handler ends.
    failure = QString::fromUtf8(error.what());
  }
  // Only the newest search shows: an older one answering late is dropped.
  if (!self || run != self->loadRuns_) co_return;
  // Nothing from here on suspends, so self stays valid and the flags, the customers and the page
  // change in one go.
  self->loading_ = false;
  self->error_ = failure;
  // A failed search leaves the previous customers in place; error_ alone decides that the error
  // page shows.
  if (!failure) self->customers_ = std::move(found);
  self->showCustomers();
}

// The order of the tests is the rule: loading hides an old error, and an error hides old
// customers. The rows are rebuilt only when the list page is to show, so behind the other pages
// the old ones may remain.
void CustomerPickerSheet::showCustomers() {
  if (loading_) {
    results_->setCurrentIndex(0);
    return;
  }
  if (error_) {
    errorLabel_->setText(*error_);
    results_->setCurrentIndex(1);
    return;
  }
  if (customers_.empty()) {
    results_->setCurrentIndex(2);
    return;
  }
  // New rows are appended, so the old ones must go first or row numbers would stop matching
  // customers_.
  list_->clear();
  const std::optional<Customer>& tagged = container_.read(selectedBillingCustomerProvider);
  for (const Customer& customer : customers_) {
    // Compared by id, so two customers with the same name are not both marked.
    const bool isTagged = tagged && tagged->id == customer.id;
    // Made without a parent: setItemWidget below hands it to the list.
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(4, 6, 4, 6);
    line->addWidget(avatar(customer.name, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = new QLabel(customer.name, row);
    setTextStyle(name, TextStyle::bodyLarge);
    auto* phone = new QLabel(customer.phone, row);
    setTextStyle(phone, TextStyle::bodySmall);
    texts->addWidget(name);
    texts->addWidget(phone);
    line->addLayout(texts, 1);
    if (isTagged) {
      QLabel* check = nullptr;
      if (iconFontAvailable(IconStyle::filled)) {
        auto* icon = new MaterialIcon(QStringLiteral("check"), 20, IconStyle::filled, row);
        icon->setColor(AppTheme::primaryOf(this));
        check = icon;
      } else {
        check = new QLabel(QStringLiteral("✓"), row);
        check->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(AppTheme::primaryOf(this).name()));
      }
      line->addWidget(check);
    }
    auto* item = new QListWidgetItem(list_);
    item->setData(Qt::UserRole, isTagged);
    // The list sizes a row by its item, not by the widget laid over it. Without this hint the rows
    // would be too low for the avatar and the two lines of text.
    item->setSizeHint(row->sizeHint());
    list_->setItemWidget(item, row);
  }
  results_->setCurrentIndex(3);
}

// The sheet may be gone by the time the form closes, hence the test of self. The search text is
// read only then, so the reload uses what the field holds now, and the new customer appears if the
// search finds them.
Task<void> CustomerPickerSheet::addNew(QPointer<CustomerPickerSheet> self, ProviderContainer* container) {
  const bool saved = co_await addCustomerFromSheet(self.data(), container);
  if (saved && self) self->startLoad(self->search_->text().trimmed());
}

void CustomerPickerSheet::showEvent(QShowEvent* event) {
  // Inside another widget's layout, as in openShotSheet, the sheet is no window and the layout
  // decides its place.
  if (isWindow()) placeAtBottom(heightShare_);
  search_->setFocus();
  QDialog::showEvent(event);
}

// Keeps the lower edge still and moves the upper one. In a 1200 by 1000 window at the origin, a
// share of 0.55 gives a height of 550 and a width of 640, so left is 280 and top is 999 - 550 + 1
// = 450; the 1 is there because QRect::bottom() is the last row inside the rectangle.
void CustomerPickerSheet::placeAtBottom(double heightShare) {
  heightShare_ = std::clamp(heightShare, kLeastHeightShare, kMostHeightShare);
  const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
  // With no parent the sheet uses the primary screen, and with no screen a fixed rectangle, so the
  // sums below have an area to work on.
  const QRect area = window ? window->geometry()
                            : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                : QRect(0, 0, 1200, 800));
  const int height = static_cast<int>(area.height() * heightShare_);
  const int width = std::min(area.width(), 640);
  setGeometry(area.left() + (area.width() - width) / 2, area.bottom() - height + 1, width, height);
}

bool CustomerPickerSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == handle_) {
    if (event->type() == QEvent::MouseButtonPress) {
      // Measured in global coordinates: the handle moves with the sheet, so a position relative to
      // the handle would shift during the drag.
      dragStartY_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y();
      dragStartShare_ = heightShare_;
      return true;
    }
    if (event->type() == QEvent::MouseMove) {
      const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
      const int areaHeight = window ? window->height() : height();
      const int moved = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y() - dragStartY_;
      // The share is worked out from the press, not from the last move, so rounding does not add
      // up. Up is negative: 100 px up in a 1000 px window turns 0.55 into 0.65. std::max keeps the
      // divisor above zero.
      placeAtBottom(dragStartShare_ - static_cast<double>(moved) / std::max(areaHeight, 1));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Ends when the sheet closes; the result is in the provider, not in a return value. The host is
// tested first because it may be gone before this runs.
Task<void> showBillingCustomerPicker(QPointer<QWidget> host, ProviderContainer* container) {
  if (!host) co_return;
  QPointer<CustomerPickerSheet> sheet = new CustomerPickerSheet(*container, host);
  co_await awaitDialog(sheet.data());
  // The sheet is a child of the host and may have died with it during the wait. Otherwise it is
  // deleted here, or closed sheets would pile up under the host.
  if (sheet) sheet->deleteLater();
}

// For callers that are not coroutines: starts the picker and returns without waiting for it to
// close.
void showCustomerSheet(QWidget* host, ProviderContainer& container) {
  spawn(showBillingCustomerPicker(host, &container));
}

namespace {

Task<void> seedShotCustomers(ProviderContainer* container) {
  std::shared_ptr<CustomerRepository> customers = container->read(customerRepositoryProvider);
  const NewCustomer sample[] = {{.name = QStringLiteral("Anita Desai"), .phone = QStringLiteral("98450 12345")},
                                {.name = QStringLiteral("Bharat Kumar"), .phone = QStringLiteral("98860 55510")},
                                {.name = QStringLiteral("Chitra Raman"), .phone = QStringLiteral("90030 77881")},
                                {.name = QStringLiteral("Deepak Singh"), .phone = QStringLiteral("99000 43210")}};
  std::int64_t taggedId = 0;
  for (const NewCustomer& customer : sample) {
    const std::int64_t id = co_await customers->create(customer);
    // Keeps the first id, so that the first sample is the tagged one and the picture shows both
    // the chip and a check mark.
    if (taggedId == 0) taggedId = id;
  }
  container->notifier(selectedBillingCustomerProvider)->set(co_await customers->getById(taggedId));
}

Task<void> openShotSheet(QPointer<QWidget> holder, ProviderContainer* container) {
  // Must finish before the sheet is built, since the constructor reads the tag once and starts the
  // first search.
  co_await seedShotCustomers(container);
  if (!holder) co_return;
  auto* sheet = new CustomerPickerSheet(*container, holder);
  // As a plain widget the sheet is no window, so showEvent skips placeAtBottom and the holder's
  // layout sizes it.
  sheet->setWindowFlags(Qt::Widget);
  sheet->setParent(holder);
  holder->layout()->addWidget(sheet);
  sheet->show();
  std::shared_ptr<CustomerRepository> customers = container->read(customerRepositoryProvider);
  // The number is not used. The wait puts off the end of this coroutine until a query made after
  // the constructor's own search has answered.
  co_await customers->countCustomers(QString());
}

// Returns the holder empty, with a function that fills it later; the function keeps a QPointer
// because the holder may be gone by then.
const ShotRegistration kCustomerSheetShot{"customer-sheet", [](ProviderContainer& container, const ShotOptions&) {
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  return ShotSubject{holder, [holder = QPointer<QWidget>(holder), container = &container] {
                       return openShotSheet(holder, container);
                     }};
}};

}  // namespace

}  // namespace morvado

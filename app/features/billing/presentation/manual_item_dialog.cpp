/*
 * Takes a product code and a quantity, previews the matching product while the code is typed, and
 * puts the item on the bill. Each edit to a non-blank code starts a lookUp() coroutine, and run
 * numbers let only the newest one show its result. addToCart() checks the input and then starts
 * add(), which resolves the code again rather than relying on the preview. Both coroutines can
 * outlive the dialog, so they are static, hold it through a QPointer and test that after waiting.
 */
#include "features/billing/presentation/manual_item_dialog.h"

#include "core/database/app_database.h"
#include "core/logging/app_log.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/presentation/quantity_limit.h"
#include "features/billing/presentation/register_message_colors.h"
#include "features/billing/presentation/register_dialogs.h"
#include "features/hardware/data/barcode_scan_service.h"
#include "features/hardware/data/open_food_facts_api.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace morvado {

namespace {

constexpr int kManualItemDialogWidth = 440;
constexpr int kStepButtonSide = 48;

// Builds a tinted message row and hands its label back through `text`, so the caller can change
// the words later. The box starts hidden and takes no room in the layout until it is shown.
QWidget* messageBox(QWidget* parent, const QColor& colour, const QString& icon, QLabel*& text) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("messageBox"));
  box->setAttribute(Qt::WA_StyledBackground);
  // The id selector keeps the border and background on the box itself; a bare rule would also
  // frame the labels inside. Alpha 30 of 255 gives a tint of about 12 percent.
  box->setStyleSheet(QStringLiteral("#messageBox { background: rgba(%1, %2, %3, 30); border: 1px solid %4; "
                                    "border-radius: 6px; }")
                         .arg(colour.red())
                         .arg(colour.green())
                         .arg(colour.blue())
                         .arg(colour.name()));
  auto* row = new QHBoxLayout(box);
  auto* mark = new QLabel(icon, box);
  mark->setStyleSheet(registerTextColour(colour));
  text = new QLabel(box);
  text->setWordWrap(true);
  text->setStyleSheet(registerTextColour(colour));
  row->addWidget(mark);
  row->addWidget(text, 1);
  box->hide();
  return box;
}

}  // namespace

int manualItemQuantity(const QString& text) {
  bool ok = false;
  const int number = text.trimmed().toInt(&ok);
  // " 3 " gives 3, while "", "abc", "1.5" and a number too large for int give 1. "0" and "-2" are
  // valid integers and come back as they are, so the caller has to refuse them.
  return ok ? number : 1;
}

ManualItemDialog::ManualItemDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container) {
  setObjectName(QStringLiteral("manualItemDialog"));
  setFixedWidth(kManualItemDialogWidth);
  auto* column = new QVBoxLayout(this);

  auto* header = new QHBoxLayout;
  auto* cartIcon = new QLabel(QStringLiteral("🛒"), this);
  cartIcon->setFixedSize(40, 40);
  cartIcon->setAlignment(Qt::AlignCenter);
  cartIcon->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;")
                              .arg(AppTheme::primaryTint(AppTheme::isDarkAt(parent)).name(QColor::HexArgb)));
  auto* titles = new QVBoxLayout;
  auto* title = new QLabel(QStringLiteral("Manual Item Entry"), this);
  setTextStyle(title, TextStyle::titleLarge);
  auto* subtitle = new QLabel(QStringLiteral("Enter product code and quantity"), this);
  setTextStyle(subtitle, TextStyle::bodySmall);
  titles->addWidget(title);
  titles->addWidget(subtitle);
  auto* close = new QPushButton(QStringLiteral("✕"), this);
  close->setObjectName(QStringLiteral("close"));
  close->setFlat(true);
  // Auto-default is off for every button here. Enter in the code field already runs addToCart()
  // through returnPressed, and the dialog would otherwise click an auto-default button on the same
  // key press, possibly this one, which closes it.
  close->setAutoDefault(false);
  header->addWidget(cartIcon);
  header->addLayout(titles, 1);
  header->addWidget(close);
  column->addLayout(header);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  auto* codeLabel = new QLabel(QStringLiteral("Product Code / Barcode"), this);
  setInputLabel(codeLabel);
  column->addWidget(codeLabel);
  auto* codeRow = new QHBoxLayout;
  code_ = new QLineEdit(this);
  code_->setObjectName(QStringLiteral("code"));
  code_->setPlaceholderText(QStringLiteral("Scan or type product code..."));
  busy_ = new QLabel(QStringLiteral("…"), this);
  busy_->hide();
  codeRow->addWidget(code_, 1);
  codeRow->addWidget(busy_);
  column->addLayout(codeRow);
  // textChanged also fires when the text is set from code, so a code filled in by a program is
  // looked up like a typed one.
  connect(code_, &QLineEdit::textChanged, this, &ManualItemDialog::startLookUp);
  connect(code_, &QLineEdit::returnPressed, this, &ManualItemDialog::addToCart);

  foundBox_ = messageBox(this, kRegisterGreen, QStringLiteral("✓"), found_);
  found_->setObjectName(QStringLiteral("found"));
  column->addWidget(foundBox_);

  auto* quantityLabel = new QLabel(QStringLiteral("Quantity"), this);
  setInputLabel(quantityLabel);
  column->addWidget(quantityLabel);
  auto* quantityRow = new QHBoxLayout;
  auto* minus = new QPushButton(QStringLiteral("−"), this);
  auto* plus = new QPushButton(QStringLiteral("+"), this);
  quantity_ = new QLineEdit(QStringLiteral("1"), this);
  quantity_->setObjectName(QStringLiteral("quantity"));
  quantity_->setAlignment(Qt::AlignCenter);
  quantity_->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
  // The hint only picks the on-screen keyboard and checks nothing. Other text can still be
  // entered, which is why every reader of this field handles a failed parse.
  quantity_->setInputMethodHints(Qt::ImhDigitsOnly);
  for (QPushButton* step : {minus, plus}) {
    step->setFixedSize(kStepButtonSide, kStepButtonSide);
    step->setAutoDefault(false);
    setButtonKind(step, ButtonKind::outlined);
  }
  quantityRow->addWidget(minus);
  quantityRow->addWidget(quantity_, 1);
  quantityRow->addWidget(plus);
  column->addLayout(quantityRow);
  connect(minus, &QPushButton::clicked, this, &ManualItemDialog::decrement);
  connect(plus, &QPushButton::clicked, this, &ManualItemDialog::increment);

  errorBox_ = messageBox(this, kRegisterRed, QStringLiteral("!"), error_);
  error_->setObjectName(QStringLiteral("error"));
  column->addWidget(errorBox_);

  auto* addButton = new QPushButton(QStringLiteral("🛒 Add to Bill"), this);
  addButton->setObjectName(QStringLiteral("add"));
  addButton->setAutoDefault(false);
  setButtonKind(addButton, ButtonKind::filled);
  column->addWidget(addButton);
  connect(addButton, &QPushButton::clicked, this, &ManualItemDialog::addToCart);

  showFound(QString());
  // Focus is set on the next turn of the event loop, after the constructor has returned and the
  // caller has had the chance to open the dialog. With code_ as context the call is dropped if the
  // field is destroyed first.
  QTimer::singleShot(0, code_, [field = code_] { field->setFocus(); });
}

// isHidden() tells whether the box itself was hidden. isVisible() would also be false while the
// dialog is not on screen, and the text would then read as empty.
QString ManualItemDialog::foundText() const { return foundBox_->isHidden() ? QString() : found_->text(); }
QString ManualItemDialog::errorText() const { return errorBox_->isHidden() ? QString() : error_->text(); }

// The box and the green frame around the code field change together; empty text clears both.
void ManualItemDialog::showFound(const QString& text) {
  found_->setText(text);
  foundBox_->setVisible(!text.isEmpty());
  code_->setStyleSheet(text.isEmpty() ? QString()
                                      : QStringLiteral("border: 2px solid rgba(56, 161, 105, 128); padding: 4px;"));
}

void ManualItemDialog::showError(const QString& text) {
  error_->setText(text);
  errorBox_->setVisible(!text.isEmpty());
}

void ManualItemDialog::increment() {
  bool ok = false;
  const int number = quantity_->text().trimmed().toInt(&ok);
  // Unreadable text counts as 0 here, so the first press gives 1.
  quantity_->setText(QString::number((ok ? number : 0) + 1));
}

void ManualItemDialog::decrement() {
  bool ok = false;
  const int number = quantity_->text().trimmed().toInt(&ok);
  // Unreadable text counts as 1, the lower stop, so it is left as typed: "3" becomes "2", while
  // "1" and "abc" stay.
  const int current = ok ? number : 1;
  if (current > 1) quantity_->setText(QString::number(current - 1));
}

void ManualItemDialog::startLookUp() {
  const QString code = code_->text().trimmed();
  if (code.isEmpty()) return;
  // Two counters do different jobs. lookups_ counts running look-ups and keeps the busy mark up
  // until the last one ends, while lookupRun_ only grows and names the newest. Typing three
  // characters quickly can leave three running, of which only run 3 may show its result.
  ++lookups_;
  busy_->show();
  showError(QString());
  showFound(QString());
  spawn(lookUp(this, &container_, code, ++lookupRun_));
}

// The code is taken by value because the coroutine keeps using it after startLookUp() has returned
// and its local is gone. The container is a plain pointer, so it has to outlive the look-up.
Task<void> ManualItemDialog::lookUp(QPointer<ManualItemDialog> self, ProviderContainer* container, QString code,
                                    int run) {
  std::optional<QString> label;
  try {
    // The catalogue is asked first. The online service is called only when nothing is found there
    // and the code looks like a retail barcode, so short typed codes stay local.
    const std::optional<Item> local =
        co_await BarcodeScanService::findLocalItem(container->read(appDatabaseProvider), code);
    if (local) {
      label = local->name;
    } else if (looksLikeBarcode(code)) {
      const std::optional<OffProduct> product = co_await container->read(openFoodFactsApiProvider)->fetchByBarcode(code);
      if (product) label = product->name + QStringLiteral(" (online — set price to add)");
    }
  } catch (...) {
    // A failure is logged and then falls through with no label, so the count below still goes
    // down. Leaving from here would keep the busy mark up for good.
    AppLog::w(QStringLiteral("Manual item look-up failed"), std::current_exception());
  }
  if (!self) co_return;
  if (--self->lookups_ == 0) self->busy_->hide();
  // A look-up overtaken by a later keystroke shows nothing.
  if (run == self->lookupRun_) self->showFound(label.value_or(QString()));
}

void ManualItemDialog::addToCart() {
  // A second Enter or click while an add is still running is ignored, so one entry cannot reach
  // the bill twice.
  if (adding_) return;
  const QString code = code_->text().trimmed();
  const int quantity = manualItemQuantity(quantity_->text());
  if (code.isEmpty()) {
    showError(QStringLiteral("Please enter a product code"));
    return;
  }
  if (quantity < 1) {
    showError(QStringLiteral("Quantity must be at least 1"));
    return;
  }
  // The limit is checked against the number as typed, not against `quantity`. "99999999999" does
  // not fit an int and would have become 1 there, but here the check still sees the full figure.
  if (const std::optional<QString> fault = quantityLimitFault(quantity_->text().trimmed().toDouble(), QStringLiteral("nos"))) {
    showError(*fault);
    return;
  }
  adding_ = true;
  spawn(add(this, &container_, code, quantity));
}

Task<void> ManualItemDialog::add(QPointer<ManualItemDialog> self, ProviderContainer* container, QString code,
                                 int quantity) {
  // Starting as cancelled gives a thrown error a harmless outcome: neither branch below matches,
  // nothing is added, and the dialog stays open for another try.
  BarcodeResolveResult result = BarcodeResolveCancelled{};
  try {
    result = co_await BarcodeScanService::resolve(code, self.data(), container, registerOffImportPrompt(self, *container));
  } catch (...) {
    AppLog::w(QStringLiteral("Manual item add failed"), std::current_exception());
  }
  // If the dialog was destroyed meanwhile, the add is dropped, even when the code was resolved.
  if (!self) co_return;
  // Cleared on every outcome. If it stayed set after "not found", addToCart() would ignore all
  // later attempts.
  self->adding_ = false;
  if (const auto* found = std::get_if<BarcodeResolveFound>(&result)) {
    container->notifier(billingControllerProvider)->addItem(found->item, quantity);
    showAppSnackBar(QStringLiteral("Added ") + found->item.name + QStringLiteral(" x") + QString::number(quantity) +
                        QStringLiteral(" to cart"),
                    kRegisterGreen);
    self->accept();
  } else if (std::holds_alternative<BarcodeResolveNotFound>(result)) {
    self->showError(QStringLiteral("Item not found with code: ") + code);
  }
}

void showManualItemDialog(QWidget* host, ProviderContainer& container) {
  auto* dialog = new ManualItemDialog(container, host);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // open() returns at once, so the dialog has to live on the heap and delete itself when closed.
  dialog->open();
}

}  // namespace morvado

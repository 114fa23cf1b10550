/*
 * Lets the user check a product found online and turns the form into a validated result. The
 * awaiting function opens the dialog and suspends; confirming runs the input check, which either
 * shows a message and leaves the form open or stores the result and accepts, and that resumes the
 * caller. Currency sign and categories come from provider subscriptions bound to the dialog's
 * life, and may change while it is open. The picture loads on its own and does not hold up the
 * form.
 */
#include "features/inventory/presentation/off_product_import_dialog.h"

#include "core/l10n/currency_notifier.h"
#include "core/logging/app_log.h"
#include "core/utils/background.h"
#include "core/utils/completer.h"
#include "core/utils/subscription.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "features/inventory/data/item_image_storage.h"
#include "features/inventory/data/stock_screen_queries.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace morvado {

namespace {

constexpr int kPictureSide = 120;
constexpr auto kOffPictureLimit = std::chrono::seconds(15);

// The lambda builds the dialog around a fixed sample product, with category id 0 and no parent, so
// the widget belongs to whoever receives it.
const ShotRegistration kOffImportShot{
    "off-product-import", [](ProviderContainer& container) -> QWidget* {
      return new OffProductImportDialog(container, 0,
                                        OffProduct{QStringLiteral("8901058851427"), QStringLiteral("Maggi 2-Minute Noodles"),
                                                   QStringLiteral("Nestlé"), QStringLiteral("70 g"), std::nullopt});
    }};

// Fits the picture into the square without distorting it, scaling small ones up: 400 x 200 becomes
// 120 x 60. The pixmap takes that fitted size rather than the square, so the rounding falls on the
// picture's own corners.
QPixmap rounded(const QImage& picture) {
  const QImage shown = picture.scaled(kPictureSide, kPictureSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QPixmap out(shown.size());
  // A new pixmap holds undefined pixels, and the corners outside the clip are not painted over.
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(out.rect()), 8, 8);
  painter.setClipPath(clip);
  painter.drawImage(0, 0, shown);
  return out;
}

}  // namespace

// Static and free of widgets, so the rules can be run without a dialog. The first rule that fails
// decides the message.
std::variant<OffImportResult, QString> OffProductImportDialog::confirmInput(const QString& nameText,
                                                                            const QString& priceText,
                                                                            std::optional<std::int64_t> categoryId,
                                                                            bool unlimitedStock) {
  bool read = false;
  // Reads the price with a point as the decimal mark whatever the system's locale: " 12.50 " gives
  // 12.5. Empty text fails to parse, the finite test turns away infinity and NaN, and 0 is
  // accepted as a price.
  const double price = QLocale::c().toDouble(priceText.trimmed(), &read);
  if (!read || !std::isfinite(price) || price < 0) return QStringLiteral("Enter a valid selling price");
  if (!categoryId) return QStringLiteral("Select a category");
  const QString name = nameText.trimmed();
  if (name.isEmpty()) return QStringLiteral("Product name is required");
  // The name field has the same limit, but a caller of this static method may pass longer text, so
  // the cut is made here too. It comes after trimming, so outer spaces do not use up the 100.
  return OffImportResult{name.left(kMaxNameLength), price, *categoryId, unlimitedStock};
}

OffProductImportDialog::OffProductImportDialog(ProviderContainer& container, std::int64_t defaultCategoryId,
                                               OffProduct product, QWidget* parent)
    : QDialog(parent), selectedCategory_(defaultCategoryId) {
  setWindowTitle(QStringLiteral("Product found online"));
  setMaximumWidth(kMaxWidth);
  auto* outer = new QVBoxLayout(this);

  auto* header = new QHBoxLayout;
  header->addWidget(new MaterialIcon(QStringLiteral("public"), 28, IconStyle::outlined, this));
  auto* titles = new QVBoxLayout;
  auto* title = new QLabel(QStringLiteral("Product found online"), this);
  setTextStyle(title, TextStyle::titleMedium);
  auto* source = new QLabel(QStringLiteral("Open Food Facts · saved locally after you confirm"), this);
  setTextStyle(source, TextStyle::bodySmall);
  titles->addWidget(title);
  titles->addWidget(source);
  header->addLayout(titles, 1);
  auto* close = new QPushButton(this);
  close->setIcon(materialIcon(QStringLiteral("close"), 20, IconStyle::filled, palette().color(QPalette::WindowText)));
  close->setFlat(true);
  // Push buttons in a dialog are auto-default, so Enter in a field would click one of them. Here
  // that would close the form; Enter in the price field is wired to confirm instead.
  close->setAutoDefault(false);
  close->setToolTip(QStringLiteral("Close"));
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  header->addWidget(close, 0, Qt::AlignTop);
  outer->addLayout(header);

  if (product.imageUrl) {
    picture_ = new QLabel(this);
    // Hidden until loadPicture has something to show, so a slow or failed load leaves no gap in
    // the form.
    picture_->setVisible(false);
    outer->addWidget(picture_, 0, Qt::AlignHCenter);
    loadPicture(container, *product.imageUrl);
  }
  outer->addWidget(new QLabel(QStringLiteral("Barcode: ") + product.barcode, this));
  if (const QString subtitle = product.displaySubtitle(); !subtitle.isEmpty()) {
    auto* line = new QLabel(subtitle, this);
    setTextStyle(line, TextStyle::bodySmall);
    outer->addWidget(line);
  }

  outer->addWidget(new QLabel(QStringLiteral("Product name"), this));
  name_ = new QLineEdit(product.name.left(kMaxNameLength), this);
  name_->setMaxLength(kMaxNameLength);
  auto* counter = new QLabel(this);
  counter->setAlignment(Qt::AlignRight);
  setTextStyle(counter, TextStyle::bodySmall);
  auto count = [this, counter] { counter->setText(QStringLiteral("%1/%2").arg(name_->text().size()).arg(kMaxNameLength)); };
  connect(name_, &QLineEdit::textChanged, this, count);
  // The field was filled before the signal was connected, so the first count is written by hand.
  count();
  outer->addWidget(name_);
  outer->addWidget(counter);

  outer->addWidget(new QLabel(QStringLiteral("Selling price *"), this));
  auto* priceRow = new QHBoxLayout;
  auto* symbol = new QLabel(this);
  price_ = new QLineEdit(this);
  price_->setPlaceholderText(QStringLiteral("Enter your shop price (MRP)"));
  price_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  priceRow->addWidget(symbol);
  priceRow->addWidget(price_, 1);
  outer->addLayout(priceRow);
  connect(price_, &QLineEdit::returnPressed, this, &OffProductImportDialog::confirm);
  // The callback holds a bare pointer to a child label, so the subscription must not outlast the
  // dialog.
  keepUntilDestroyed(this, container.listen(
                               currencyProvider, [symbol](const QString& sign) { symbol->setText(sign + u' '); }, true));

  outer->addWidget(new QLabel(QStringLiteral("Category"), this));
  category_ = new QComboBox(this);
  outer->addWidget(category_);
  // activated is sent for the user's choice, not for changes made in code. With
  // currentIndexChanged, the clear() in fillCategories would report index -1, whose empty data
  // reads as 0, and overwrite the selected id.
  connect(category_, &QComboBox::activated, this, [this](int index) {
    selectedCategory_ = category_->itemData(index).toLongLong();
  });
  // Where the provider has no value to give, the box is filled from an empty list; the selected id
  // is kept, so a later list can still find it.
  keepUntilDestroyed(this, container.listen(
                               allCategoriesProvider,
                               [this](const AsyncValue<std::vector<Category>>& value) {
                                 fillCategories(value.valueOr({}));
                               },
                               true));

  unlimited_ = new QCheckBox(QStringLiteral("Unlimited stock"), this);
  unlimited_->setChecked(true);
  outer->addWidget(unlimited_);
  auto* unlimitedNote = new QLabel(QStringLiteral("Typical for packaged retail goods"), this);
  setTextStyle(unlimitedNote, TextStyle::bodySmall);
  outer->addWidget(unlimitedNote);

  message_ = new QLabel(this);
  message_->setStyleSheet(QStringLiteral("color: #E53E3E;"));
  message_->setVisible(false);
  outer->addWidget(message_);

  auto* buttons = new QHBoxLayout;
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  setButtonKind(cancel, ButtonKind::outlined);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* save = new QPushButton(QStringLiteral("Save && add to bill"), this);  // "&&": one shown "&", no mnemonic
  save->setIcon(materialIcon(QStringLiteral("save"), 18, IconStyle::filled, Qt::white));
  setButtonKind(save, ButtonKind::filled);
  // Enter in the price field already calls confirm; an auto-default Save would react to the same
  // key as well.
  save->setAutoDefault(false);
  cancel->setAutoDefault(false);
  connect(save, &QPushButton::clicked, this, &OffProductImportDialog::confirm);
  buttons->addWidget(cancel, 1);
  buttons->addWidget(save, 2);
  outer->addLayout(buttons);
  // The name arrives filled in, while the price has to be typed.
  price_->setFocus();
}

// Rebuilds the box from the latest list and picks the selected category again by id, so a renamed
// or moved category stays chosen.
void OffProductImportDialog::fillCategories(const std::vector<Category>& categories) {
  category_->clear();
  for (const Category& category : categories) {
    // Stored as the same type that findData is given below, so the two ids compare as equal
    // values.
    category_->addItem(category.name, QVariant::fromValue<qlonglong>(category.id));
  }
  const int index = selectedCategory_ ? category_->findData(QVariant::fromValue<qlonglong>(*selectedCategory_)) : -1;
  // Needed for -1 too: adding the first item to an empty box makes it current, which would show a
  // category nobody chose.
  category_->setCurrentIndex(index);
  if (index >= 0) categoryShown_ = true;
}

// Example: the default is 7 and the list has not brought it yet. The box shows nothing, but
// categoryShown_ is false, so 7 is used. Once fillCategories has found 7 and a later list lacks
// it, the index is -1 with categoryShown_ true, and no category is passed, which asks the user to
// select one.
void OffProductImportDialog::confirm() {
  const std::optional<std::int64_t> category =
      category_->currentIndex() >= 0 || !categoryShown_ ? selectedCategory_ : std::optional<std::int64_t>();
  std::variant<OffImportResult, QString> outcome =
      confirmInput(name_->text(), price_->text(), category, unlimited_->isChecked());
  if (const QString* message = std::get_if<QString>(&outcome)) {
    message_->setText(*message);
    message_->setVisible(true);
    return;
  }
  // Stored before accept(), because the accepted handler reads it through result().
  result_ = std::get<OffImportResult>(outcome);
  accept();
}

void OffProductImportDialog::loadPicture(ProviderContainer& container, const QString& url) {
  // The coroutine's inputs are parameters, not captures: parameters are copied into its frame,
  // while captures would live in the temporary lambda, gone after this statement.
  spawn([](std::shared_ptr<HttpClient> http, QPointer<QLabel> target, QString address) -> Task<void> {
    const QUrl link(address);
    const QString scheme = link.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) co_return;
    try {
      HttpResponse answer = co_await http->send(
          {.url = link, .timeout = kOffPictureLimit, .maxBodyBytes = ItemImageStorage::kMaxDownloadBytes});
      if (answer.status != 200) co_return;
      // Decoding to a QImage can run in the background; the QPixmap is made after the await, since
      // pixmaps belong to the GUI thread.
      const QImage picture =
          co_await runInBackground([bytes = std::move(answer.body)] { return ItemImageStorage::decode(bytes); });
      // The dialog may have closed during the download or the decoding, which clears the QPointer.
      if (!target || picture.isNull()) co_return;
      target->setPixmap(rounded(picture));
      target->setVisible(true);
    } catch (...) {
      AppLog::w(QStringLiteral("Product picture failed to load"), std::current_exception());
    }
  }(container.read(httpClientProvider), QPointer(picture_), url));
}

// The dialog is opened without blocking, and the caller waits on the completer. Acceptance
// delivers the result; finished covers closing and cancelling, and destroyed covers a parent
// deleted while the dialog is open. finished is emitted after acceptance as well, so this relies
// on the first completion being the one that counts.
Task<std::optional<OffImportResult>> showOffProductImportDialog(QPointer<QWidget> screen, ProviderContainer& container,
                                                                std::int64_t defaultCategoryId, OffProduct product) {
  if (!screen) co_return std::nullopt;
  auto* dialog = new OffProductImportDialog(container, defaultCategoryId, std::move(product), screen);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  Completer<std::optional<OffImportResult>> chosen;
  // result() is this class's own, which hides the integer QDialog::result(). It is copied out here
  // because the dialog deletes itself on closing.
  QObject::connect(dialog, &QDialog::accepted, dialog, [chosen, dialog] { chosen.complete(dialog->result()); });
  QObject::connect(dialog, &QDialog::finished, [chosen] { chosen.complete(std::nullopt); });
  QObject::connect(dialog, &QObject::destroyed, [chosen] { chosen.complete(std::nullopt); });
  dialog->open();
  Task<std::optional<OffImportResult>> answer = chosen.task();
  co_return co_await std::move(answer);
}

}  // namespace morvado

/*
 * Builds the shop profile form, fills it from the stored profile and writes it back. The form
 * starts disabled; a task waits for the profile, copies it into the fields and only then enables
 * them. Edits to the tax id or country redraw the dependent rows at once, while nothing is stored
 * until one of the two save buttons is pressed. Loading and saving are static tasks that hold a
 * guarded pointer to the screen, since it may be destroyed while they wait; the container has to
 * outlive them.
 */
#include "features/settings/presentation/shop_profile_screen.h"

#include "core/providers/async_value.h"
#include "core/utils/completer.h"
#include "core/utils/subscription.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/damped_scroll_view.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "domain/gst_identification_number.h"
#include "features/settings/data/gst_settings.h"
#include "domain/gst_state_codes.h"
#include "domain/payment_mode.h"
#include "features/settings/data/payment_methods_notifier.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "core/widgets/settings_tiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

// Has to be spelled as in kCountries: it is compared with the combo box text to show the UPI row
// and the GSTIN line, and to add the payment method on saving.
const QString kIndia = QStringLiteral("India");

const ShotRegistration kShopProfileShot{"shop-profile", [](ProviderContainer& container) -> QWidget* {
                                          return new ShopProfileScreen(container);
                                        }};

// Wraps the caption and field in one box and returns the box, so hiding it hides both, as is done
// with upiRow_. The field may be created without a parent, because the box adopts it here.
QWidget* labelled(const QString& label, QWidget* field, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  auto* caption = new QLabel(label, box);
  setInputLabel(caption);
  column->addWidget(caption);
  field->setParent(box);
  field->setAccessibleName(label);
  column->addWidget(field);
  return box;
}

// Returns only the check box, for the caller to read and set. The labels are children of parent,
// as a layout does not own the widgets in it.
QCheckBox* switchRow(const QString& title, const QString& subtitle, QVBoxLayout* column, QWidget* parent) {
  auto* row = new QHBoxLayout;
  auto* texts = new QVBoxLayout;
  auto* titleLabel = new QLabel(title, parent);
  titleLabel->setStyleSheet(QStringLiteral("font-weight: 600;"));
  texts->addWidget(titleLabel);
  texts->addWidget(sectionNote(subtitle, parent));
  row->addLayout(texts, 1);
  auto* toggle = new QCheckBox(parent);
  toggle->setAccessibleName(title);
  row->addWidget(toggle);
  column->addLayout(row);
  return toggle;
}

// The loaded list of payment methods; waits while it is still loading. None in the error state.
Task<std::optional<QStringList>> loadedMethods(ProviderContainer* container) {
  const AsyncValue<QStringList>& now = container->read(paymentMethodsProvider);
  if (!now.isLoading()) co_return now.hasValue() ? std::optional(*now.value()) : std::nullopt;
  Completer<std::optional<QStringList>> done;
  Task<std::optional<QStringList>> arrived = done.task();
  // The callback completes the same task through its copy of done. It can run again before the
  // subscription ends, so it skips loading values and anything after the first completion. The
  // subscription is a local of this coroutine and therefore lasts until the awaited value has
  // arrived.
  Subscription listening = container->listen(paymentMethodsProvider, [done](const AsyncValue<QStringList>& methods) mutable {
    if (methods.isLoading() || done.isCompleted()) return;
    done.complete(methods.hasValue() ? std::optional(*methods.value()) : std::nullopt);
  });
  co_return co_await std::move(arrived);
}

}  // namespace

ShopProfileScreen::ShopProfileScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(16, 10, 16, 10);
  auto* title = new QLabel(QStringLiteral("Shop Profile"), this);
  setTextStyle(title, TextStyle::titleLarge);
  bar->addWidget(title, 1);
  auto* saveIcon = new QPushButton(QStringLiteral("💾"), this);
  saveIcon->setToolTip(QStringLiteral("Save Profile"));
  saveIcon->setAccessibleName(QStringLiteral("Save Profile"));
  setButtonKind(saveIcon, ButtonKind::text);
  bar->addWidget(saveIcon);
  outer->addLayout(bar);

  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 16, 24, 32);
  column->setSpacing(12);
  column->addWidget(sectionHeading(QStringLiteral("Store Information"), page));
  column->addWidget(sectionNote(QStringLiteral("Manage your shop details for receipts and invoices"), page));
  name_ = new QLineEdit;
  address_ = new QPlainTextEdit;
  address_->setFixedHeight(72);
  phone_ = new QLineEdit;
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  email_ = new QLineEdit;
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  taxId_ = new QLineEdit;
  column->addWidget(labelled(QStringLiteral("Shop Name"), name_, page));
  column->addWidget(labelled(QStringLiteral("Address"), address_, page));
  column->addWidget(labelled(QStringLiteral("Phone Number"), phone_, page));
  column->addWidget(labelled(QStringLiteral("Email"), email_, page));
  column->addWidget(labelled(QStringLiteral("Tax ID / GST Number"), taxId_, page));
  gstin_ = new QLabel(page);
  gstin_->setWordWrap(true);
  column->addWidget(gstin_);
  country_ = new QComboBox;
  country_->addItems(kCountries);
  column->addWidget(labelled(QStringLiteral("Country"), country_, page));
  upi_ = new QLineEdit;
  upiRow_ = labelled(QStringLiteral("UPI ID (VPA) — e.g. myshop@okaxis"), upi_, page);
  column->addWidget(upiRow_);
  tax_ = switchRow(QStringLiteral("Enable Tax Management"), QStringLiteral("Show tax and HSN fields for items"), column, page);
  stock_ = switchRow(QStringLiteral("Enable Stock Management"), QStringLiteral("Track and show available inventory quantities"),
                     column, page);
  save_ = new QPushButton(QStringLiteral("Save Profile"), page);
  setButtonKind(save_, ButtonKind::filled);
  save_->setMinimumHeight(44);
  column->addWidget(save_);
  column->addSpacing(16);
  column->addWidget(sectionHeading(QStringLiteral("Data Management"), page));
  column->addWidget(sectionNote(QStringLiteral("Online backups and sync are in Settings → Backup & Sync."), page));
  column->addStretch();
  auto* scroll = new DampedScrollView(page, 80, nullptr, this);
  scroll->setWidgetResizable(true);
  outer->addWidget(scroll, 1);

  // Connected only after every widget exists. Filling the empty combo box already changes its
  // current text, and updateCountryRows would then have used upiRow_ before it was set.
  connect(taxId_, &QLineEdit::textChanged, this, &ShopProfileScreen::updateGstinLine);
  connect(country_, &QComboBox::currentTextChanged, this, &ShopProfileScreen::updateCountryRows);
  for (QPushButton* button : {save_, saveIcon}) {
    // Both buttons start the same task, so the guards in saveProfile cover a press of one while
    // the other's save is running.
    connect(button, &QPushButton::clicked, this, [this] { spawn(saveProfile(QPointer(this), &container_)); });
  }
  // The GSTIN line also depends on this setting, which can change while the form is open. The
  // callback uses this, so the subscription must end with the screen.
  keepUntilDestroyed(this, container_.listen(gstInvoicingEnabledProvider, [this](bool) { updateGstinLine(); }));
  // Disabled before the task starts: if the profile is already loaded the task may enable the form
  // straight away, and the reverse order would disable it again for good.
  setEnabled(false);
  spawn(fillWhenLoaded(QPointer(this), &container_));
}

Task<void> ShopProfileScreen::fillWhenLoaded(QPointer<ShopProfileScreen> self, ProviderContainer* container) {
  co_await container->notifier(shopProfileProvider)->loaded();
  // The screen may have been closed during the wait, so self is tested before its first use.
  if (!self) co_return;
  self->fill(container->read(shopProfileProvider));
  self->ready_ = true;
  self->setEnabled(true);
  // The fields now hold defaults for these keys, and a save would store those defaults, so the
  // user is told which ones they are.
  const QStringList unreadable = container->notifier(shopProfileProvider)->unreadableKeys();
  if (!unreadable.isEmpty()) {
    showAppSnackBar(QStringLiteral("Some saved settings could not be read and show their defaults (%1). Save "
                                   "Profile stores what you see.")
                        .arg(unreadable.join(QStringLiteral(", "))),
                    kSnackBarError, std::chrono::seconds(8));
  }
}

void ShopProfileScreen::fill(const ShopProfile& profile) {
  name_->setText(profile.shopName);
  address_->setPlainText(profile.address);
  phone_->setText(profile.phone);
  email_->setText(profile.email);
  taxId_->setText(profile.taxId);
  upi_->setText(profile.upiId);
  // A stored country outside the list is shown as India: "France" selects India, and the next save
  // stores India.
  country_->setCurrentText(kCountries.contains(profile.country) ? profile.country : kIndia);
  tax_->setChecked(profile.isTaxEnabled);
  stock_->setChecked(profile.isStockEnabled);
  // Called directly because the combo box signals only a change. It starts on India, its first
  // item, so a profile for India would otherwise leave the rows as they were built.
  updateCountryRows();
}

void ShopProfileScreen::updateCountryRows() {
  upiRow_->setVisible(country_->currentText() == kIndia);
  updateGstinLine();
}

// The line shows only for India, with GST invoicing on and some text typed; a tax id of nothing
// but spaces counts as empty. It only informs: saveProfile does not consult it, so an id marked
// invalid can still be saved.
void ShopProfileScreen::updateGstinLine() {
  const QString typed = taxId_->text().trimmed();
  const bool shown = country_->currentText() == kIndia && container_.read(gstInvoicingEnabledProvider) && !typed.isEmpty();
  gstin_->setVisible(shown);
  if (!shown) return;
  if (isValidGstin(typed)) {
    // The state code is taken from the id only once the whole id has passed the check.
    gstin_->setText(QStringLiteral("✓ Valid GSTIN — state ") + placeOfSupplyLabel(stateCodeFromGstin(typed)));
    gstin_->setStyleSheet(QStringLiteral("color: #2E7D32;"));
  } else {
    gstin_->setText(QStringLiteral("This doesn't look like a valid 15-character GSTIN (GST filing needs it)"));
    gstin_->setStyleSheet(QStringLiteral("color: #C62828;"));
  }
}

// Asks isHidden rather than isVisible, because a label counts as not visible while its window has
// yet to be shown, even when the line itself is switched on.
QString ShopProfileScreen::gstinLine() const { return gstin_->isHidden() ? QString() : gstin_->text(); }

ShopProfile::Changes ShopProfileScreen::edits() const {
  // The UPI id is kept while its field is hidden, so it survives a change of country.
  return {.shopName = name_->text().trimmed(),
          .address = address_->toPlainText().trimmed(),
          .phone = phone_->text().trimmed(),
          .email = email_->text().trimmed(),
          .taxId = taxId_->text().trimmed(),
          .country = country_->currentText(),
          .isTaxEnabled = tax_->isChecked(),
          .isStockEnabled = stock_->isChecked(),
          .upiId = upi_->text().trimmed()};
}

Task<void> ShopProfileScreen::saveProfile(QPointer<ShopProfileScreen> self, ProviderContainer* container) {
  // Nothing is saved before the form has been filled, nor while an earlier save is still running.
  if (!self || !self->ready_ || self->saving_) co_return;
  self->saving_ = true;
  // The form is read before the first wait, so typing during the save does not alter what is
  // stored. The changes are laid over the profile the provider holds now, not over the one the
  // form was filled from.
  const ShopProfile::Changes changes = self->edits();
  const ShopProfile profile = container->read(shopProfileProvider).copyWith(changes);
  try {
    co_await container->notifier(shopProfileProvider)->saveProfile(profile);
  } catch (const std::exception& error) {
    // Cleared so that the user can try again. The error is shown even if the screen has gone, and
    // the payment methods stay untouched because the task ends here.
    if (self) self->saving_ = false;
    showAppSnackBar(QStringLiteral("Shop profile could not be saved: ") + QString::fromUtf8(error.what()),
                    kSnackBarError, std::chrono::seconds(6));
    co_return;
  }
  // Uses the copied changes and not the form, so the UPI method is still added when the screen was
  // closed during the save.
  if (changes.country == kIndia) {
    const std::optional<QStringList> methods = co_await loadedMethods(container);
    // Letter case is ignored, so a method stored as "Upi" counts and no second one is added. If
    // the list could not be loaded, methods is empty and nothing is added, since it is unknown
    // whether UPI is there.
    const bool hasUpi = methods && std::any_of(methods->begin(), methods->end(),
                                               [](const QString& m) { return m.compare(QStringLiteral("upi"), Qt::CaseInsensitive) == 0; });
    if (methods && !hasUpi) co_await container->notifier(paymentMethodsProvider)->addMethod(QStringLiteral("UPI"));
  }
  // A closed screen has no flag to reset, and the success message is left out.
  if (!self) co_return;
  self->saving_ = false;
  showAppSnackBar(QStringLiteral("Shop profile saved successfully!"), kSnackBarGreen, std::chrono::seconds(4));
}

}  // namespace morvado

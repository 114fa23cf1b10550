/*
 * Lists the payment methods and lets the user add or remove them. Adding and removing only start a
 * task on the notifier; the visible list changes when the provider reports a new state and
 * refresh() rebuilds the rows from scratch. Each row carries its method name as a property, which
 * the lookup methods read back, so the widgets themselves are the record of what is shown.
 */
#include "features/settings/presentation/payment_settings_screen.h"

#include "core/logging/error_text.h"
#include "core/providers/async_value.h"
#include "core/utils/subscription.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/card.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/damped_scroll_view.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"
#include "domain/payment_mode.h"
#include "features/settings/data/payment_methods_notifier.h"
#include "core/widgets/settings_tiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace morvado {

namespace {

// A namespace-level constant, so its constructor runs at program start-up and gets the screen's
// name together with a function that builds it.
const ShotRegistration kPaymentSettingsShot{"payment-settings", [](ProviderContainer& container) -> QWidget* {
                                              return new PaymentSettingsScreen(container);
                                            }};

}  // namespace

PaymentSettingsScreen::PaymentSettingsScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* title = new QLabel(QStringLiteral("Payment Settings"), this);
  setTextStyle(title, TextStyle::titleLarge);
  title->setContentsMargins(16, 10, 16, 10);
  outer->addWidget(title);

  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 16, 24, 32);
  column->setSpacing(8);
  auto* caption = new QLabel(QStringLiteral("Configuration"), page);
  setTextStyle(caption, TextStyle::labelMedium);
  column->addWidget(caption);
  column->addWidget(sectionHeading(QStringLiteral("Payment Methods"), page));
  // Card and UPI can be removed like any added method; only Cash stays, and the note says so.
  QLabel* note = sectionNote(QStringLiteral("These methods appear on the full checkout screen and in the cart (Quick "
                                            "pay). Cash cannot be removed; you can add more (e.g. GPay, Wallet)."),
                             page);
  note->setObjectName(QStringLiteral("paymentMethodsNote"));
  column->addWidget(note);
  auto* addRow = new QHBoxLayout;
  field_ = new QLineEdit(page);
  field_->setPlaceholderText(QStringLiteral("Enter payment method (e.g., GPay)"));
  add_ = new QPushButton(QStringLiteral("Add"), page);
  setButtonKind(add_, ButtonKind::filled);
  addRow->addWidget(field_, 1);
  addRow->addWidget(add_);
  column->addLayout(addRow);
  list_ = new QWidget(page);
  // Kept as a member because refresh() empties and refills this layout, while the heading and
  // input row around it stay.
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(0, 8, 0, 0);
  listLayout_->setSpacing(12);
  column->addWidget(list_);
  column->addStretch();
  auto* scroll = new DampedScrollView(page, 80, nullptr, this);
  scroll->setWidgetResizable(true);
  outer->addWidget(scroll, 1);

  connect(add_, &QPushButton::clicked, this, &PaymentSettingsScreen::addTyped);
  // Enter in the field takes the same path as the Add button.
  connect(field_, &QLineEdit::returnPressed, this, &PaymentSettingsScreen::addTyped);
  refresh();
  keepUntilDestroyed(this, container_.listen(paymentMethodsProvider, [this](const AsyncValue<QStringList>&) { refresh(); }));
}

void PaymentSettingsScreen::addTyped() {
  const QString method = field_->text().trimmed();
  // A blank or all-space entry is dropped and the field is left as it is.
  if (method.isEmpty()) return;
  spawn(container_.notifier(paymentMethodsProvider)->addMethod(method));
  // Cleared at once without waiting for the task, which works on its own trimmed string.
  field_->clear();
}

// Cash is stopped here before the notifier is called: its row has a delete button like the others,
// and pressing it only shows the message.
void PaymentSettingsScreen::remove(const QString& method) {
  if (isCashPaymentMode(method)) {
    showAppSnackBar(kCashProtected, QColor(0x32, 0x32, 0x32), std::chrono::seconds(4));
    return;
  }
  spawn(container_.notifier(paymentMethodsProvider)->removeMethod(method));
}

// Ends in one of three states: a spinner while loading, an error label when there is no value, or
// one card for each method. Old content is removed first, so states never mix.
void PaymentSettingsScreen::refresh() {
  // takeAt() hands the item to the caller and leaves its widget alive, so both need deleting.
  // Without the widget's deletion, old cards would remain children of the list and methodsShown()
  // would still find them.
  while (QLayoutItem* item = listLayout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const AsyncValue<QStringList>& methods = container_.read(paymentMethodsProvider);
  if (methods.isLoading()) {
    listLayout_->addWidget(new CircularProgressIndicator(36, 4, list_), 0, Qt::AlignCenter);
    return;
  }
  if (!methods.hasValue()) {
    auto* error = new QLabel(QStringLiteral("Error: ") + errorText(methods.error()), list_);
    error->setObjectName(QStringLiteral("listMessage"));
    error->setAlignment(Qt::AlignCenter);
    listLayout_->addWidget(error);
    return;
  }
  for (const QString& method : *methods.value()) {
    auto* tile = new Card(list_);
    // The object name and the property are what methodsShown() and deleteButton() search by;
    // change them together.
    tile->setObjectName(QStringLiteral("method"));
    tile->setProperty("method", method);
    auto* row = new QHBoxLayout(tile);
    row->addWidget(new MaterialIcon(QStringLiteral("payments"), 22, IconStyle::outlined, tile));
    row->addWidget(new QLabel(method, tile), 1);
    auto* remove = new QPushButton(QStringLiteral("🗑"), tile);
    remove->setObjectName(QStringLiteral("delete"));
    remove->setAccessibleName(QStringLiteral("Remove ") + method);
    remove->setStyleSheet(QStringLiteral("color: #C62828;"));
    setButtonKind(remove, ButtonKind::text);
    row->addWidget(remove);
    // The name is captured by value because the loop's reference is gone by the time of a click.
    // The explicit this-> is needed since the local button named remove hides the method.
    connect(remove, &QPushButton::clicked, this, [this, method] { this->remove(method); });
    listLayout_->addWidget(tile);
  }
}

// Looks only at direct children of the list, where refresh() puts the cards, and not at widgets
// inside a card.
QStringList PaymentSettingsScreen::methodsShown() const {
  QStringList methods;
  for (const QWidget* tile : list_->findChildren<QWidget*>(QStringLiteral("method"), Qt::FindDirectChildrenOnly)) {
    methods.push_back(tile->property("method").toString());
  }
  return methods;
}

// The match is exact and case-sensitive, and null comes back when no card has that name, as while
// loading or after an error.
QPushButton* PaymentSettingsScreen::deleteButton(const QString& method) const {
  for (const QWidget* tile : list_->findChildren<QWidget*>(QStringLiteral("method"), Qt::FindDirectChildrenOnly)) {
    if (tile->property("method").toString() == method) return tile->findChild<QPushButton*>(QStringLiteral("delete"));
  }
  return nullptr;
}

// Only the error branch creates a label with this name, so the result is empty while the spinner
// or the cards are shown.
QString PaymentSettingsScreen::listText() const {
  const auto* message = list_->findChild<QLabel*>(QStringLiteral("listMessage"));
  return message ? message->text() : QString();
}

}  // namespace morvado

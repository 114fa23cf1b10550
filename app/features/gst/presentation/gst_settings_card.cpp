/*
 * Shows the shop's GST settings and writes changes back to the providers they came from. The
 * constructor builds the widgets without their changing texts, and refresh() fills those in from
 * the container, once at the start and again whenever one of the four watched providers reports a
 * change. Edits go the other way: a handler starts a provider's set, and the resulting change
 * comes back through refresh(), so the card holds no copy of a setting. The GSTIN itself is not
 * edited here; its button pushes the shop profile's location.
 */
#include "features/gst/presentation/gst_settings_card.h"

#include "core/utils/clock.h"
#include "core/utils/subscription.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"
#include "domain/gst_financial_year.h"
#include "domain/gst_identification_number.h"
#include "domain/gst_state_codes.h"
#include "features/billing/data/gst_series.h"
#include "features/settings/data/gst_settings.h"
#include "features/gst/presentation/gst_prefix_dialog.h"
#include "core/widgets/modal_dialog.h"
#include "features/settings/data/shop_profile_notifier.h"
#include "features/settings/presentation/settings_routes.h"
#include "core/widgets/settings_tiles.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace morvado {

namespace {

const QColor kGstinGood{0x38, 0xA1, 0x69};
const QColor kGstinMissing{0xE5, 0x3E, 0x3E};

// A title over a line; the line is what changes.
QVBoxLayout* gstTileTexts(const QString& title, QLabel** titleOut, QLabel** lineOut, QWidget* parent) {
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* heading = new QLabel(title, parent);
  heading->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600;"));
  heading->setWordWrap(true);
  auto* line = new QLabel(parent);
  setTextStyle(line, TextStyle::bodySmall);
  line->setWordWrap(true);
  texts->addWidget(heading);
  texts->addWidget(line);
  // The title is handed out just for callers that change it later: the prefix tile passes null,
  // the GSTIN row needs it. The line pointer must not be null.
  if (titleOut) *titleOut = heading;
  *lineOut = line;
  return texts;
}

}  // namespace

GstSettingsCard::GstSettingsCard(ProviderContainer& container, Actions actions, QWidget* parent)
    : Card(parent), container_(container), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("gstSettingsCard"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(8);

  // The subtitle starts empty because it contains an example number, which refresh() works out
  // from the current prefix and year.
  invoicing_ = new SwitchTile(QStringLiteral("receipt_long"), QStringLiteral("GST invoicing"), QString(), this);
  invoicing_->setObjectName(QStringLiteral("gstInvoicingSwitch"));
  column->addWidget(invoicing_);
  connect(invoicing_, &SwitchTile::toggled, this,
          [this](bool on) { spawn(container_.notifier(gstInvoicingEnabledProvider)->set(on)); });

  prefixTile_ = new QWidget(this);
  prefixTile_->setObjectName(QStringLiteral("gstPrefixTile"));
  auto* prefixRow = new QHBoxLayout(prefixTile_);
  prefixRow->setContentsMargins(34, 0, 0, 0);
  prefixRow->addLayout(gstTileTexts(QStringLiteral("Invoice prefix"), nullptr, &prefixLine_, prefixTile_), 1);
  prefixButton_ = new QPushButton(prefixTile_);
  prefixButton_->setObjectName(QStringLiteral("gstPrefixEdit"));
  prefixButton_->setToolTip(QStringLiteral("Invoice prefix"));
  prefixButton_->setAccessibleName(QStringLiteral("Invoice prefix"));
  prefixButton_->setAutoDefault(false);
  setButtonKind(prefixButton_, ButtonKind::text);
  prefixButton_->setIcon(materialIcon(QStringLiteral("edit"), 20, IconStyle::outlined, palette().color(QPalette::Text)));
  prefixRow->addWidget(prefixButton_);
  column->addWidget(prefixTile_);
  connect(prefixButton_, &QPushButton::clicked, this, [this] { spawn(askPrefix(this, &container_)); });
  prefixTile_->setCursor(Qt::PointingHandCursor);
  // The tile is a plain widget without a click signal, so eventFilter() watches it for mouse
  // releases. Its labels ignore the mouse, which lets a click on the text reach the tile too.
  prefixTile_->installEventFilter(this);

  auto* gstinRow = new QHBoxLayout;
  gstinRow->setSpacing(12);
  gstinIcon_ = new MaterialIcon(QStringLiteral("error"), 22, IconStyle::outlined, this);
  gstinRow->addWidget(gstinIcon_, 0, Qt::AlignTop);
  gstinRow->addLayout(gstTileTexts(QString(), &gstinTitle_, &gstinLine_, this), 1);
  gstinTitle_->setObjectName(QStringLiteral("gstShopGstin"));
  gstinButton_ = new QPushButton(this);
  gstinButton_->setObjectName(QStringLiteral("gstGstinEdit"));
  gstinButton_->setAutoDefault(false);
  setButtonKind(gstinButton_, ButtonKind::outlined);
  gstinRow->addWidget(gstinButton_, 0, Qt::AlignVCenter);
  column->addLayout(gstinRow);
  connect(gstinButton_, &QPushButton::clicked, this, [this] { actions_.push(shopProfileLocation()); });

  stateRow_ = new QWidget(this);
  auto* stateColumn = new QVBoxLayout(stateRow_);
  stateColumn->setContentsMargins(0, 4, 0, 0);
  auto* stateLabel = new QLabel(QStringLiteral("Shop state (until GSTIN is added)"), stateRow_);
  setInputLabel(stateLabel);
  stateColumn->addWidget(stateLabel);
  state_ = new QComboBox(stateRow_);
  state_->setObjectName(QStringLiteral("gstShopState"));
  state_->setAccessibleName(stateLabel->text());
  state_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  state_->setMinimumContentsLength(16);
  state_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The shown text joins code and name, but the code alone is kept as item data. chooseState()
  // stores that data and refresh() finds the entry by it, so the wording can change without
  // touching stored values.
  for (const GstState& entry : kGstStateNames) {
    state_->addItem(QString::fromLatin1(entry.code) + QStringLiteral(" - ") + QString::fromUtf8(entry.name),
                    QString::fromLatin1(entry.code));
  }
  stateColumn->addWidget(state_);
  column->addWidget(stateRow_);
  // Only a person's choice: setting the box from the stored state reports nothing.
  connect(state_, &QComboBox::activated, this, &GstSettingsCard::chooseState);

  // Fills the card before any change arrives. The listeners below capture this, so their
  // subscriptions are tied to the card's lifetime.
  refresh();
  keepUntilDestroyed(this, container_.listen(gstInvoicingEnabledProvider, [this](bool) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(gstInvoicePrefixProvider, [this](const QString&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(gstShopStateProvider, [this](const QString&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(shopProfileProvider, [this](const ShopProfile&) { refresh(); }));
}

// Opens the prefix dialog on a left-button release over the tile and consumes the event. The edit
// button handles its own left click, so one click doesn't open two dialogs.
bool GstSettingsCard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == prefixTile_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    spawn(askPrefix(this, &container_));
    return true;
  }
  return Card::eventFilter(watched, event);
}

// Reads every value afresh instead of taking the one a listener was given, so a single method
// serves all four listeners and the parts can't disagree. The example in the subtitle and the one
// in the prefix tile are the same string.
void GstSettingsCard::refresh() {
  const bool on = container_.read(gstInvoicingEnabledProvider);
  const QString prefix = container_.read(gstInvoicePrefixProvider);
  const QString year = financialYearLabel(container_.read(clockProvider)->now().date());
  // The first number as checkout will issue it: a long prefix takes the short year, within GST's 16 characters.
  const QString first = gstDocumentNumber(GstDocumentKind::invoice, prefix, year, 1);
  invoicing_->setChecked(on);
  invoicing_->setSubtitle(QStringLiteral("Numbers bills as ") + first +
                          QStringLiteral(" (restarts every 1 April), numbers returns as credit notes, and shows CGST "
                                         "+ SGST or IGST on receipts."));
  prefixTile_->setVisible(on);
  prefixLine_->setText(first);

  const QString taxId = container_.read(shopProfileProvider).taxId;
  // This one test picks the icon, its colour, the texts and the button's label, and shows the
  // state row just while no valid GSTIN can supply the state.
  const bool valid = isValidGstin(taxId);
  gstinIcon_->setIcon(valid ? QStringLiteral("verified") : QStringLiteral("error"), IconStyle::outlined);
  gstinIcon_->setColor(valid ? kGstinGood : kGstinMissing);
  if (valid) {
    gstinTitle_->setText(QStringLiteral("Shop GSTIN ") + taxId.toUpper());
    gstinLine_->setText(QStringLiteral("State ") + placeOfSupplyLabel(stateCodeFromGstin(taxId)));
    gstinButton_->setText(QStringLiteral("Edit"));
  } else {
    gstinTitle_->setText(QStringLiteral("Shop GSTIN not set"));
    gstinLine_->setText(QStringLiteral("Needed for filing and to decide CGST/SGST vs IGST"));
    gstinButton_->setText(QStringLiteral("Add"));
  }
  stateRow_->setVisible(!valid);
  // Keeps the box quiet while it follows the stored state. A stored code that isn't in the list
  // gives index -1, which leaves the box with nothing selected.
  const QSignalBlocker quiet(state_);
  state_->setCurrentIndex(state_->findData(container_.read(gstShopStateProvider)));
}

// Stores the chosen entry's code, or an empty one for a negative index. The write is started
// before stateChanged is called, but its end is not awaited here; stateChanged may be left unset.
void GstSettingsCard::chooseState(int index) {
  const QString code = index >= 0 ? state_->itemData(index).toString() : QString();
  spawn(container_.notifier(gstShopStateProvider)->set(code));
  if (actions_.stateChanged) actions_.stateChanged();
}

// Static, with a QPointer and the container passed in, because the card can be destroyed while the
// coroutine waits for the dialog; nothing after the wait may rely on a live card. The container
// must outlive the wait.
Task<void> GstSettingsCard::askPrefix(QPointer<GstSettingsCard> self, ProviderContainer* container) {
  QPointer<GstPrefixDialog> dialog = new GstPrefixDialog(container->read(gstInvoicePrefixProvider), self);
  const int result = co_await awaitDialog(dialog.data());
  // The dialog is a child of the card and goes when the card goes, hence the null checks. The text
  // has to be read before the dialog is scheduled for deletion.
  const QString prefix = dialog ? dialog->prefix() : QString();
  if (dialog) dialog->deleteLater();
  // Cancelling, a destroyed card and a prefix of the wrong form, such as an empty one, all end
  // here with the stored prefix unchanged. The dialog accepts text of the wrong form, so this test
  // is what keeps it out of the settings.
  if (!self || result != QDialog::Accepted || !GstPrefixDialog::isStorable(prefix)) co_return;
  co_await container->notifier(gstInvoicePrefixProvider)->set(prefix);
}

}  // namespace morvado

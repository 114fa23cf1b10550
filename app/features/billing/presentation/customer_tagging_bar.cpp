/*
 * Shows which customer is tagged on the bill and lets the cashier change or remove the tag. The
 * chip keeps no copy of the customer: the selected-customer provider holds it, and refresh()
 * rebuilds text, icons, colours and visibility from that provider and the module setting. The
 * close button only writes to the provider, whose listener then brings the chip up to date, while
 * a click elsewhere opens the customer sheet.
 */
#include "features/billing/presentation/customer_tagging_bar.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/material_icon.h"
#include "features/billing/data/billing_register_state.h"
#include "features/billing/presentation/register_dialogs.h"
#include "features/settings/data/customer_module_settings.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>

namespace morvado {

namespace {

// Upper limits for the chip's width, so that a long name is elided instead of pushing its
// neighbours aside. Neither applies when fullWidth is set.
constexpr int kCompactMostWidth = 160;
constexpr int kMostWidth = 220;

}  // namespace

BillingCustomerBar::BillingCustomerBar(ProviderContainer& container, CustomerBarOptions options, QWidget* parent)
    : QFrame(parent), container_(container), options_(options) {
  setObjectName(QStringLiteral("billingCustomerBar"));
  setCursor(Qt::PointingHandCursor);
  // The other sizes follow from this one: compact gives a 14 px icon, an 18 px arrow and a 22 px
  // close button; otherwise they are 18, 22 and 26.
  const int iconSize = options_.compact ? 14 : 18;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, options_.compact ? 4 : 8, 6, options_.compact ? 4 : 8);
  row->setSpacing(6);
  person_ = new MaterialIcon(QStringLiteral("person"), iconSize, IconStyle::outlined, this);
  name_ = new ElidedLabel(QString(), this);
  QFont font = name_->font();
  font.setPointSize(options_.compact ? 11 : 13);
  name_->setFont(font);
  arrow_ = new MaterialIcon(QStringLiteral("arrow_drop_down"), iconSize + 4, IconStyle::filled, this);
  clear_ = new QPushButton(this);
  clear_->setFlat(true);
  clear_->setFixedSize(iconSize + 8, iconSize + 8);
  // Without the icon font the button would have nothing to draw, so a plain text cross takes its
  // place.
  if (iconFontAvailable(IconStyle::filled)) {
    clear_->setIcon(materialIcon(QStringLiteral("close"), iconSize, IconStyle::filled, palette().color(QPalette::Text)));
  } else {
    clear_->setText(QStringLiteral("✕"));
  }
  clear_->setToolTip(QStringLiteral("Remove contact"));
  // Removing the tag must not take keyboard focus from the field that has it.
  clear_->setFocusPolicy(Qt::NoFocus);
  row->addWidget(person_);
  row->addWidget(name_, 1);
  row->addWidget(arrow_);
  row->addWidget(clear_);
  if (options_.fullWidth) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  } else {
    setMaximumWidth(options_.compact ? kCompactMostWidth : kMostWidth);
  }
  // The button handles its own mouse release, so this click does not reach mouseReleaseEvent() and
  // open the sheet as well.
  connect(clear_, &QPushButton::clicked, this,
          [this] { container_.notifier(selectedBillingCustomerProvider)->set(std::nullopt); });
  keepUntilDestroyed(this, container_.listen(selectedBillingCustomerProvider,
                                             [this](const std::optional<Customer>&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(customerModuleVisibleProvider, [this](bool) { refresh(); }));
  // The first fill has to come after all four child widgets exist, because refresh() uses each of
  // them.
  refresh();
}

QString BillingCustomerBar::shownText() const { return name_->fullText(); }

void BillingCustomerBar::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that was pressed, even when the pointer has left it. The
  // position check lets the cashier drag off the chip to cancel.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    showCustomerSheet(this, container_);
  }
  QFrame::mouseReleaseEvent(event);
}

void BillingCustomerBar::refresh() {
  // Visibility belongs to the module setting: a hide() or show() from outside lasts only until the
  // next refresh.
  setVisible(container_.read(customerModuleVisibleProvider));
  const std::optional<Customer>& tagged = container_.read(selectedBillingCustomerProvider);
  const bool dark = AppTheme::isDarkAt(this);
  const QColor primary = AppTheme::primaryFor(dark);
  person_->setIcon(QStringLiteral("person"), tagged ? IconStyle::filled : IconStyle::outlined);
  person_->setColor(tagged ? primary : palette().color(QPalette::Text));
  name_->setText(tagged ? tagged->name : QStringLiteral("Select contact"));
  arrow_->setVisible(!tagged);
  clear_->setVisible(tagged.has_value());
  QColor border = primary;
  border.setAlphaF(0.35F);
  // The selector needs the object name set in the constructor and keeps the border off the child
  // widgets. HexArgb is needed because the plain colour name drops alpha; 0.35 becomes a leading
  // 59 in the border colour.
  setStyleSheet(tagged ? QStringLiteral("#billingCustomerBar { background: %1; border: 1px solid %2; border-radius: 10px; }")
                             .arg(AppTheme::primaryTint(dark).name(QColor::HexArgb), border.name(QColor::HexArgb))
                       : QStringLiteral("#billingCustomerBar { background: palette(alternate-base); border: 1px solid "
                                        "palette(mid); border-radius: 10px; }"));
}

}  // namespace morvado

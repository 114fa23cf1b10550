/*
 * Lays out the order type selector and the bill action buttons in one strip inside a scroll area.
 * Each button opens its dialog through a plain function pointer. Two listeners keep the strip
 * current: one shows, hides and relabels the recall button as held bills change, the other
 * recolours the buttons that have no colour of their own when the theme changes.
 */
#include "features/billing/presentation/register_footer.h"

#include "core/utils/subscription.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_mode_notifier.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/billing/presentation/order_type_selector.h"
#include "features/billing/presentation/register_dialogs.h"
#include "features/billing/presentation/register_message_colors.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>

#include <functional>

namespace morvado {

namespace {


// Sets icon and style sheet together, because the icon is drawn in a fixed colour and would not
// follow a new text colour. The border is the same ink at alpha 90 of 255: ink #ff102030 gives a
// border of #5a102030.
void inkFooterButton(QPushButton* button, const QString& icon, const QColor& ink) {
  button->setIcon(materialIcon(icon, 18, IconStyle::outlined, ink));
  button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                                       " border-radius: 8px; padding: 4px 10px; }")
                            .arg(ink.name(QColor::HexArgb), QColor(ink.red(), ink.green(), ink.blue(), 90).name(QColor::HexArgb)));
}

// A compact button has no text, so the tooltip is what names it.
QPushButton* footerButton(const QString& name, const QString& text, const QString& icon, const QString& tooltip,
                          const QColor& ink, bool compact, QWidget* parent) {
  auto* button = new QPushButton(compact ? QString() : text, parent);
  button->setObjectName(name);
  button->setToolTip(tooltip);
  button->setCursor(Qt::PointingHandCursor);
  inkFooterButton(button, icon, ink);
  return button;
}

// The look's own text colour, not the palette's: buttons restyled as the look changes would get the old one.
QColor lookInk(ProviderContainer& container) { return AppTheme::themeFor(container.read(themeModeProvider)).onSurface; }

}  // namespace

RegisterFooter::RegisterFooter(ProviderContainer& container, bool compact, QWidget* parent)
    : QWidget(parent), container_(container), compact_(compact) {
  setObjectName(QStringLiteral("registerFooter"));
  setFixedHeight(compact ? 44 : 48);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The wide footer never shows a scroll bar; the compact one may, so that buttons beyond a narrow
  // window's edge can still be reached.
  scroll->setHorizontalScrollBarPolicy(compact ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  auto* strip = new QWidget(scroll);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(compact ? 8 : 16, 4, compact ? 8 : 16, 4);
  row->setSpacing(8);
  row->addWidget(new OrderTypeSelector(container_, compact, strip));
  // Creates one button and wires it. A colour passed in is kept for good; without one the button
  // takes the look's text colour and is remembered for recolouring.
  const auto add = [this, strip, row](const QString& name, const QString& text, const QString& icon,
                                      const QString& tooltip, std::optional<QColor> color,
                                      void (*open)(QWidget*, ProviderContainer&)) {
    QPushButton* button =
        footerButton(name, text, icon, tooltip, color.value_or(lookInk(container_)), compact_, strip);
    // Only buttons without their own colour go on the list, so a theme change leaves the red,
    // orange and green ones alone. The pointers stay valid because the buttons are descendants of
    // this footer.
    if (!color) inkedByLook_.emplace_back(button, icon);
    // The window is looked up at the click rather than now, since the footer may be placed in
    // another window after it is built.
    connect(button, &QPushButton::clicked, this, [this, open] { open(window(), container_); });
    row->addWidget(button);
  };
  add(QStringLiteral("discountButton"), QStringLiteral("Discount"), QStringLiteral("sell"), QStringLiteral("Discount"),
      std::nullopt, showBillDiscountDialog);
  add(QStringLiteral("clearButton"), QStringLiteral("Clear"), QStringLiteral("delete_sweep"), QStringLiteral("Clear cart"),
      kRegisterRed, showClearCartDialog);
  add(QStringLiteral("holdButton"), QStringLiteral("Hold"), QStringLiteral("pause_circle"), QStringLiteral("Hold"),
      kRegisterOrange, showHoldBillDialog);
  add(QStringLiteral("estimateButton"), QStringLiteral("Estimate"), QStringLiteral("description"),
      QStringLiteral("Estimate"), std::nullopt, showEstimateSheet);
  // The text is left empty here because refreshRecall() writes it together with the count.
  add(QStringLiteral("recallButton"), QString(), QStringLiteral("restore"), QStringLiteral("Recall held bills"),
      kRegisterGreen, showRecallBillDialog);
  row->addStretch();
  scroll->setWidget(strip);
  outer->addWidget(scroll);
  keepUntilDestroyed(this, container_.listen(heldBillsProvider, [this](const std::vector<HeldCart>&) { refreshRecall(); }));
  // The icon name is stored beside each button because its icon has to be drawn again in the new
  // ink.
  keepUntilDestroyed(this, container_.listen(themeModeProvider, [this](bool) {
    for (const auto& [button, icon] : inkedByLook_) inkFooterButton(button, icon, lookInk(container_));
  }));
  // Must come after the recall button has been added: refreshRecall() finds it by object name and
  // uses the result unchecked.
  refreshRecall();
}

// Derives both visibility and text from the number of held bills: three give "Recall (3)", or just
// "3" when compact, and none hides the button.
void RegisterFooter::refreshRecall() {
  auto* recall = findChild<QPushButton*>(QStringLiteral("recallButton"));
  const std::size_t parked = container_.read(heldBillsProvider).size();
  recall->setVisible(parked > 0);
  recall->setText(compact_ ? QString::number(parked) : QStringLiteral("Recall (%1)").arg(parked));
}

}  // namespace morvado

#include "features/billing/presentation/register_status_bar.h"

#include "core/utils/subscription.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/material_icon.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/data/billing_register_state.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "features/staff/data/current_staff.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

namespace morvado {

namespace {

constexpr QRgb kGreen = 0xFF38A169;
constexpr QRgb kRed = 0xFFE53E3E;
constexpr QRgb kOrange = 0xFFED8936;

class Chip : public QWidget {
 public:
  Chip(const QString& name, const QString& icon, const QString& text, std::optional<QColor> color, int maxWidth,
       std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), onTap_(std::move(onTap)) {
    setObjectName(name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(4);
    const QColor ink = color.value_or(palette().color(QPalette::WindowText));
    if (!icon.isEmpty()) row->addWidget(new MaterialIcon(icon, 14, IconStyle::outlined, this));
    if (auto* glyph = findChild<MaterialIcon*>()) glyph->setColor(ink);
    auto* label = new ElidedLabel(text, this);
    label->setObjectName(QStringLiteral("chipText"));
    label->setMaximumWidth(maxWidth);
    label->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(ink.name(QColor::HexArgb)));
    row->addWidget(label);
    maxWidth_ = maxWidth;
    fit();
    if (onTap_) setCursor(Qt::PointingHandCursor);
  }

  ElidedLabel* label() const { return findChild<ElidedLabel*>(QStringLiteral("chipText")); }
  // The whole text fits up to the chip's limit; beyond it, the ellipsis.
  void fit() {
    ElidedLabel* text = label();
    text->ensurePolished();
    text->setMinimumWidth(std::min(maxWidth_, text->fontMetrics().horizontalAdvance(text->fullText()) + 4));
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (onTap_ && rect().contains(event->position().toPoint())) onTap_();
  }

 private:
  std::function<void()> onTap_;
  int maxWidth_ = 160;
};

QFrame* separator(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::VLine);
  line->setFixedHeight(14);
  line->setStyleSheet(QStringLiteral("color: palette(mid);"));
  return line;
}

}  // namespace

RegisterStatusBar::RegisterStatusBar(ProviderContainer& container, std::function<void()> openPrinter, QWidget* parent)
    : QWidget(parent), container_(container), openPrinter_(std::move(openPrinter)) {
  setObjectName(QStringLiteral("registerStatusBar"));
  new QHBoxLayout(this);
  keepUntilDestroyed(this, container_.listen(printerStatusProvider, [this](const PrinterStatus&) { rebuild(); }));
  keepUntilDestroyed(this, container_.listen(printCountProvider, [this](int) { rebuild(); }));
  keepUntilDestroyed(this, container_.listen(heldBillsProvider, [this](const std::vector<HeldCart>&) { rebuild(); }));
  keepUntilDestroyed(this, container_.listen(billingControllerProvider, [this](const BillingState&) { rebuild(); }));
  keepUntilDestroyed(this, container_.listen(staffLoginEnabledProvider, [this](bool) { rebuild(); }));
  keepUntilDestroyed(this,
                     container_.listen(currentStaffProvider, [this](const std::optional<StaffUser>&) { rebuild(); }));
  rebuild();
}

void RegisterStatusBar::show(BillingMode mode, bool compact) {
  mode_ = mode;
  compact_ = compact;
  rebuild();
}

QString RegisterStatusBar::chipText(const QString& name) const {
  const auto* chip = findChild<QWidget*>(name);
  const auto* label = chip ? chip->findChild<ElidedLabel*>(QStringLiteral("chipText")) : nullptr;
  return label ? label->fullText() : QString();
}

void RegisterStatusBar::rebuild() {
  auto* row = static_cast<QHBoxLayout*>(layout());
  while (QLayoutItem* item = row->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  setMinimumHeight(compact_ ? 36 : 28);
  row->setContentsMargins(8, 2, 8, 2);
  row->setSpacing(4);
  const PrinterStatus& printer = container_.read(printerStatusProvider);
  const int nameWidth = compact_ ? 72 : 160;
  const QString printerText = printer.connected
                                  ? printer.savedPrinterName.value_or(compact_ ? QStringLiteral("OK") : QStringLiteral("Connected"))
                                  : (compact_ ? QStringLiteral("No printer") : QStringLiteral("No Printer — tap to connect"));
  row->addWidget(new Chip(QStringLiteral("printerChip"), QStringLiteral("print"), printerText,
                          QColor::fromRgba(printer.connected ? kGreen : kRed), nameWidth, openPrinter_, this));
  row->addWidget(separator(this));
  const int prints = container_.read(printCountProvider);
  row->addWidget(new Chip(QStringLiteral("printsChip"), QStringLiteral("receipt"),
                          compact_ ? QString::number(prints) : QStringLiteral("Prints: %1").arg(prints), std::nullopt,
                          160, {}, this));
  if (!compact_) {
    row->addWidget(separator(this));
    row->addWidget(new Chip(QStringLiteral("scannerChip"), QStringLiteral("qr_code_scanner"),
                            QStringLiteral("Scanner Ready"), std::nullopt, 160, {}, this));
  }
  if (const std::optional<StaffUser> staff = signedInStaff(container_)) {
    row->addWidget(separator(this));
    // Signed out after the tap's event is over: the sign-out rebuilds the bar and its chips.
    const auto signOut = [this] {
      QTimer::singleShot(0, this, [this] { container_.notifier(currentStaffProvider)->set(std::nullopt); });
    };
    row->addWidget(new Chip(QStringLiteral("staffChip"), QStringLiteral("person"),
                            compact_ ? staff->name : staff->name + QStringLiteral(" — tap to lock"), std::nullopt,
                            nameWidth, signOut, this));
  }
  row->addWidget(separator(this));
  const std::size_t held = container_.read(heldBillsProvider).size();
  row->addWidget(new Chip(QStringLiteral("heldChip"), QStringLiteral("pause_circle"),
                          compact_ ? QString::number(held) : QStringLiteral("Held: %1").arg(held),
                          held > 0 ? std::optional(QColor::fromRgba(kOrange)) : std::nullopt, 160, {}, this));
  row->addStretch();
  const std::int64_t quantity = container_.read(billingControllerProvider).totalQuantityRounded();
  const QString items = compact_ ? QString::number(std::max<std::int64_t>(quantity, 0))
                                 : (quantity < 1 ? QStringLiteral("0 items") : QStringLiteral("%1 items").arg(quantity));
  row->addWidget(new Chip(QStringLiteral("itemsChip"), {}, items, std::nullopt, 160, {}, this));
  row->addWidget(separator(this));
  auto* tag = new Chip(QStringLiteral("modeChip"), {}, billingModeTag(mode_), std::nullopt, 160, {}, this);
  tag->label()->setStyleSheet(QStringLiteral("font-size: 10px; letter-spacing: 2px; font-weight: 700;"));
  tag->fit();
  row->addWidget(tag);
}

}  // namespace morvado

/*
 * Shows the register's state as a row of small chips and keeps them current. Listeners on the
 * providers all lead to one refresh, which reads every value again from the container and hands
 * each chip its text and colour. A chip compares these with what it already shows and does the
 * costly work only on a difference. Chips that come and go sit in a holder that builds and deletes
 * them. Because a tap can lead to a refresh that deletes the tapped chip, the taps of such chips
 * run one turn of the event loop later.
 */
#include "features/billing/presentation/register_status_bar.h"

#include "core/router/go_router_provider.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_mode_notifier.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/data/billing_register_state.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/billing/presentation/register_message_colors.h"
#include "features/hardware/data/printer_status_notifier.h"
#include "features/shifts/data/shift_service.h"
#include "features/shifts/presentation/open_shift_dialog.h"
#include "features/shifts/presentation/shifts_routes.h"
#include "features/staff/data/current_staff.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace morvado {

namespace {


QFrame* separator(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::VLine);
  line->setFixedHeight(14);
  line->setStyleSheet(QStringLiteral("color: palette(mid);"));
  return line;
}

// A tap's action runs after the tap's event is over: it may remove the chip tapped.
std::function<void()> afterTap(QWidget* owner, std::function<void()> action) {
  // The owner is also the timer's context, so the action is dropped if the owner is destroyed
  // before the event loop reaches it.
  return [owner, action = std::move(action)] { QTimer::singleShot(0, owner, action); };
}

// A free coroutine with its arguments by value: its frame holds them while the dialog is open, and
// the weak host turns null if the window goes. The container must outlive the dialog.
Task<void> openShiftFrom(QPointer<QWidget> host, ProviderContainer* container) {
  co_await showOpenShiftDialog(host, container);
}

}  // namespace

// One icon and text, tappable if given an action. It remembers the last ink, width limit and
// whether the label was measured, so that repeated refreshes with the same values cost next to
// nothing.
class StatusChip : public QWidget {
 public:
  StatusChip(const QString& name, const QString& icon, std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), onTap_(std::move(onTap)) {
    setObjectName(name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(4);
    // Without an icon name icon_ stays null, as for the items and mode chips; later code must
    // check it.
    if (!icon.isEmpty()) {
      icon_ = new MaterialIcon(icon, 14, IconStyle::outlined, this);
      row->addWidget(icon_);
    }
    label_ = new ElidedLabel(QString(), this);
    label_->setObjectName(QStringLiteral("chipText"));
    row->addWidget(label_);
    if (onTap_) setCursor(Qt::PointingHandCursor);
  }

  ElidedLabel* label() const { return label_; }
  // A label style of its own instead of the coloured one.
  void setFixedStyle(const QString& sheet) {
    // Once set, this sheet switches off the colouring in showText, so the ink passed for such a
    // chip has no effect. Set it before the first showText, which measures the text in the sheet's
    // font.
    fixedStyle_ = sheet;
    label_->setStyleSheet(sheet);
  }
  // Only what changed is set again: style sheets and fitting are costly.
  void showText(const QString& text, const QColor& ink, int maxWidth = 160) {
    // ink_ is empty at first, so the first call sets the colour whatever it is. A new sheet can
    // change the font's size, which is why the label counts as not fitted and is measured again
    // below.
    if (fixedStyle_.isEmpty() && ink != ink_) {
      if (icon_) icon_->setColor(ink);
      // The name with alpha keeps a half-transparent ink as it is; the plain name would make it
      // opaque.
      label_->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(ink.name(QColor::HexArgb)));
      ink_ = ink;
      fitted_ = false;
    }
    // Compared with the full text, since the text drawn may be cut short by an ellipsis.
    if (text != label_->fullText() || maxWidth != maxWidth_ || !fitted_) {
      label_->setText(text);
      label_->setMaximumWidth(maxWidth);
      maxWidth_ = maxWidth;
      fit();
      // The bar's layout hears of the new width now, not in a second pass after a frame drawn with the old one.
      layout()->activate();
    }
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A release outside the chip does nothing, so a press can be called off by dragging away.
    if (onTap_ && rect().contains(event->position().toPoint())) onTap_();
  }

 private:
  // The whole text fits up to the chip's limit; beyond it, the ellipsis.
  void fit() {
    // A new style sheet reaches the font only when the label is polished; measured earlier, the
    // width would be that of the old font.
    label_->ensurePolished();
    // With a limit of 160, a text 90 pixels wide gets a minimum of 94, and one of 200 gets 160 and
    // is elided. The 4 pixels are slack.
    label_->setMinimumWidth(std::min(maxWidth_, label_->fontMetrics().horizontalAdvance(label_->fullText()) + 4));
    fitted_ = true;
  }

  std::function<void()> onTap_;
  MaterialIcon* icon_ = nullptr;
  ElidedLabel* label_;
  QString fixedStyle_;
  std::optional<QColor> ink_;
  int maxWidth_ = 160;
  bool fitted_ = false;
};

// The place of a chip that shows only at times, with the divider before it.
class OptionalStatusChip : public QWidget {
 public:
  OptionalStatusChip(QString name, QString icon, std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), name_(std::move(name)), icon_(std::move(icon)), onTap_(std::move(onTap)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // Hidden while empty, so the bar's layout gives it neither room nor spacing.
    QWidget::hide();
  }

  // Builds the divider and chip on the first call and returns the same chip until remove(). Don't
  // keep the pointer: remove() deletes the chip.
  StatusChip* place() {
    if (chip_ == nullptr) {
      layout()->addWidget(separator(this));
      // The action is copied, not moved, because the chip may be built again after a removal.
      chip_ = new StatusChip(name_, icon_, onTap_, this);
      layout()->addWidget(chip_);
      QWidget::show();
    }
    return chip_;
  }
  void remove() {
    if (chip_ == nullptr) return;
    QWidget::hide();
    while (QLayoutItem* item = layout()->takeAt(0)) {
      // Deleted at once, not later. Were this reached from within the chip's own mouse event, the
      // chip would be gone while still handling it; hence afterTap for the shift and staff chips.
      delete item->widget();
      delete item;
    }
    // Tells place() to build anew; without it the next call would return a deleted chip.
    chip_ = nullptr;
  }

 private:
  QString name_;
  QString icon_;
  std::function<void()> onTap_;
  StatusChip* chip_ = nullptr;
};

RegisterStatusBar::RegisterStatusBar(ProviderContainer& container, std::function<void()> openPrinter, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("registerStatusBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 2, 8, 2);
  row->setSpacing(4);
  // This chip lives as long as the bar, so its tap can run directly.
  printer_ = new StatusChip(QStringLiteral("printerChip"), QStringLiteral("print"), std::move(openPrinter), this);
  row->addWidget(printer_);
  row->addWidget(separator(this));
  prints_ = new StatusChip(QStringLiteral("printsChip"), QStringLiteral("receipt"), {}, this);
  row->addWidget(prints_);
  scanner_ = new OptionalStatusChip(QStringLiteral("scannerChip"), QStringLiteral("qr_code_scanner"), {}, this);
  row->addWidget(scanner_);
  shift_ = new OptionalStatusChip(QStringLiteral("shiftChip"), QStringLiteral("schedule"),
                                  afterTap(this, [this] { tapShift(); }), this);
  row->addWidget(shift_);
  // A tap signs the staff member out. The listener on the current staff then refreshes the bar,
  // and that refresh removes this very chip.
  staff_ = new OptionalStatusChip(
      QStringLiteral("staffChip"), QStringLiteral("person"),
      afterTap(this, [this] { container_.notifier(currentStaffProvider)->set(std::nullopt); }), this);
  row->addWidget(staff_);
  row->addWidget(separator(this));
  held_ = new StatusChip(QStringLiteral("heldChip"), QStringLiteral("pause_circle"), {}, this);
  row->addWidget(held_);
  // Pushes the items and mode chips to the right edge.
  row->addStretch();
  items_ = new StatusChip(QStringLiteral("itemsChip"), {}, {}, this);
  row->addWidget(items_);
  row->addWidget(separator(this));
  modeTag_ = new StatusChip(QStringLiteral("modeChip"), {}, {}, this);
  modeTag_->setFixedStyle(QStringLiteral("font-size: 10px; letter-spacing: 2px; font-weight: 700;"));
  row->addWidget(modeTag_);

  // The listeners ignore the value they are given and refresh the whole bar, which reads from the
  // container. They come after the chips because refresh() uses every chip without a null check. A
  // new value read in refresh() needs a listener here, or the bar goes stale when it changes.
  keepUntilDestroyed(this, container_.listen(printerStatusProvider, [this](const PrinterStatus&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(printCountProvider, [this](int) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(themeModeProvider, [this](bool) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(heldBillsProvider, [this](const std::vector<HeldCart>&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(billingControllerProvider, [this](const BillingState&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(staffLoginEnabledProvider, [this](bool) { refresh(); }));
  keepUntilDestroyed(this,
                     container_.listen(currentStaffProvider, [this](const std::optional<StaffUser>&) { refresh(); }));
  keepUntilDestroyed(this, container_.listen(shiftManagementEnabledProvider, [this](bool) { refresh(); }));
  keepUntilDestroyed(
      this, container_.listen(openShiftProvider, [this](const AsyncValue<std::optional<Shift>>&) { refresh(); }));
  refresh();
}

// Hides QWidget::show() for callers that hold this type; they must name the base class to reach
// that one.
void RegisterStatusBar::show(BillingMode mode, bool compact) {
  mode_ = mode;
  compact_ = compact;
  refresh();
}

QString RegisterStatusBar::chipText(const QString& name) const {
  const auto* chip = findChild<StatusChip*>(name);
  // The search goes through all levels, so it also finds a chip inside its holder. A chip that is
  // away at the moment gives an empty text.
  return chip ? chip->label()->fullText() : QString();
}

// Safe to call as often as wanted: it keeps no values of its own beyond the mode and `compact_`,
// and unchanged chips skip their work.
void RegisterStatusBar::refresh() {
  setMinimumHeight(compact_ ? 36 : 28);
  // The look's own text colour, not the palette's: a chip restyled as the look changes would get the old one.
  const QColor ink = AppTheme::themeFor(container_.read(themeModeProvider)).onSurface;
  const PrinterStatus& printer = container_.read(printerStatusProvider);
  const int nameWidth = compact_ ? 72 : 160;
  // A connected printer without a saved name still says it is connected: "OK" when compact,
  // "Connected" otherwise.
  const QString printerText =
      printer.connected
          ? printer.savedPrinterName.value_or(compact_ ? QStringLiteral("OK") : QStringLiteral("Connected"))
          : (compact_ ? QStringLiteral("No printer") : QStringLiteral("No Printer — tap to connect"));
  printer_->showText(printerText, printer.connected ? kRegisterGreen : kRegisterRed, nameWidth);
  const int prints = container_.read(printCountProvider);
  prints_->showText(compact_ ? QString::number(prints) : QStringLiteral("Prints: %1").arg(prints), ink);
  if (compact_) {
    scanner_->remove();
  } else {
    scanner_->place()->showText(QStringLiteral("Scanner Ready"), ink);
  }
  if (container_.read(shiftManagementEnabledProvider)) {
    // With no value to read yet, the chip looks the same as with no open shift.
    const std::optional<Shift> open = container_.read(openShiftProvider).valueOr(std::nullopt);
    // Shift 12 reads "#12" when compact and "Shift #12" otherwise; the number fills whichever
    // pattern was chosen.
    const QString text = open ? (compact_ ? QStringLiteral("#%1") : QStringLiteral("Shift #%1")).arg(open->id)
                              : (compact_ ? QStringLiteral("No shift") : QStringLiteral("No shift — tap to open"));
    shift_->place()->showText(text, open ? kRegisterGreen : kRegisterRed);
  } else {
    shift_->remove();
  }
  if (const std::optional<StaffUser> staff = signedInStaff(container_)) {
    staff_->place()->showText(compact_ ? staff->name : staff->name + QStringLiteral(" — tap to lock"), ink,
                              nameWidth);
  } else {
    staff_->remove();
  }
  const std::size_t held = container_.read(heldBillsProvider).size();
  held_->showText(compact_ ? QString::number(held) : QStringLiteral("Held: %1").arg(held),
                  held > 0 ? kRegisterOrange : ink);
  const std::int64_t quantity = container_.read(billingControllerProvider).totalQuantityRounded();
  // Both forms stop at zero: a quantity of -2 gives "0" when compact and "0 items" otherwise.
  items_->showText(compact_ ? QString::number(std::max<std::int64_t>(quantity, 0))
                            : (quantity < 1 ? QStringLiteral("0 items") : QStringLiteral("%1 items").arg(quantity)),
                   ink);
  modeTag_->showText(billingModeTag(mode_), ink);
}

// Looks at the shift at the time of the tap, not at the chip's text: an open one leads to the
// shifts page, none to the opening dialog.
void RegisterStatusBar::tapShift() {
  if (container_.read(openShiftProvider).valueOr(std::nullopt)) {
    container_.read(goRouterProvider)->push(shiftsLocation());
  } else {
    // The window is the host rather than the bar, so the dialog does not depend on the bar staying
    // alive.
    spawn(openShiftFrom(window(), &container_));
  }
}

}  // namespace morvado

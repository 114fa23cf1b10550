/*
 * Builds one table's card from a snapshot and turns mouse input on it into two signals. The
 * constructor lays out every label once from the overview and the look; nothing here updates them
 * later, so a changed table needs a new card. The small functions above it assemble the text lines
 * from optional parts. Press and release work as a pair through held_ and hold_: the press starts
 * a one-shot timer, and the release decides whether a tap is still due.
 */
#include "features/kitchen/presentation/table_card.h"

#include "core/widgets/elided_label.h"
#include "core/widgets/material_icon.h"
#include "features/kitchen/data/kitchen_texts.h"
#include "features/kitchen/presentation/label_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStringList>
#include <QVBoxLayout>

#include <chrono>

namespace morvado {

namespace {

constexpr auto kLongPress = std::chrono::milliseconds(550);
constexpr QRgb kUnsentRed = 0xFFE53E3E;

// Two decimals of alpha: a colour of 10, 20, 30 at 0.18 gives "rgba(10, 20, 30, 0.18)". The colour
// is taken by value, so the caller's own keeps its alpha.
QString rgba(QColor colour, double opacity) {
  colour.setAlphaF(static_cast<float>(opacity));
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(colour.red())
      .arg(colour.green())
      .arg(colour.blue())
      .arg(colour.alphaF(), 0, 'f', 2);
}

// Parts that do not apply are left out, so the result may be empty. Four seats and the guests T2
// and T3 give "4 seats · + T2, T3".
QString cardInfoLine(const TableOverview& overview) {
  QStringList parts;
  if (overview.table.seats) parts << QStringLiteral("%1 seats").arg(*overview.table.seats);
  if (overview.host) parts << QStringLiteral("Merged with ") + overview.host->name;
  if (!overview.guests.empty()) {
    QStringList names;
    for (const DiningTable& guest : overview.guests) names << guest.name;
    parts << QStringLiteral("+ ") + names.join(QStringLiteral(", "));
  }
  return parts.join(QStringLiteral(" · "));
}

QString cardTimeLine(const TableOverview& overview, const QDateTime& now) {
  QStringList parts{runningSinceText(overview.since(), now)};
  if (!overview.openKots.empty()) parts << QStringLiteral("%1 KOT").arg(overview.openKots.size());
  if (overview.stage() == TableStage::billed && overview.reservedBillNumber())
    parts << QStringLiteral("Bill #%1").arg(*overview.reservedBillNumber());
  // QString() equals null and empty strings alike, so a blank running time leaves no stray " · "
  // at the front.
  parts.removeAll(QString());
  return parts.join(QStringLiteral(" · "));
}

ElidedLabel* cardLine(const QString& text, const QString& style, QWidget* parent) {
  auto* label = new ElidedLabel(text, parent);
  label->setStyleSheet(style);
  return label;
}

}  // namespace

// Both by-value parameters are moved into members before the body runs, so the body must read
// overview_ and clock_.
TableCard::TableCard(TableOverview overview, const TableCardLook& look, std::shared_ptr<Clock> clock, QWidget* parent)
    : QFrame(parent), overview_(std::move(overview)), clock_(std::move(clock)) {
  // Set before the style sheet, whose selector is built from this name. The selector keeps the
  // border on the card itself: QLabel is a QFrame too and would otherwise get one.
  setObjectName(QStringLiteral("tableCard_") + overview_.table.id);
  setCursor(Qt::PointingHandCursor);
  const QColor stage = QColor::fromRgba(stageColor(overview_.stage(), look.dark));
  setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1.5px solid %3; border-radius: 14px; }")
                    .arg(objectName(), rgba(stage, look.dark ? 0.18 : 0.10), rgba(stage, 0.6)));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(4);
  auto* top = new QHBoxLayout;
  auto* icon = new MaterialIcon(QStringLiteral("table_restaurant"), 22, IconStyle::outlined, this);
  icon->setColor(stage);
  auto* pill = new QLabel(tableStageLabel(overview_.stage()), this);
  pill->setObjectName(QStringLiteral("stagePill"));
  pill->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 9px; padding: 2px 8px; "
                                     "font-size: 11px; font-weight: 700;")
                          .arg(stage.name()));
  top->addWidget(icon);
  top->addStretch();
  top->addWidget(pill);
  column->addLayout(top);

  column->addWidget(cardLine(overview_.table.name, QStringLiteral("font-size: 18px; font-weight: 800;"), this));
  const QString info = cardInfoLine(overview_);
  if (!info.isEmpty()) column->addWidget(cardLine(info, QStringLiteral("font-size: 12px;"), this));
  column->addStretch();
  if (overview_.hasOrder()) {
    column->addWidget(cardLine(look.money.format(overview_.runningTotal().rupees(), true),
                               QStringLiteral("font-size: 16px; font-weight: 800; color: %1;").arg(stage.name()), this));
    const QString time = cardTimeLine(overview_, look.now);
    if (!time.isEmpty()) column->addWidget(cardLine(time, QStringLiteral("font-size: 12px;"), this));
    const std::size_t unsent = overview_.unsent().size();
    // Unsent items are of interest only where KOTs are in use; a count of zero adds no line.
    if (look.kotEnabled && unsent > 0) {
      column->addWidget(cardLine(QStringLiteral("%1 item(s) not sent to kitchen").arg(unsent),
                                 QStringLiteral("font-size: 11px; color: %1;").arg(QColor::fromRgba(kUnsentRed).name()),
                                 this));
    }
  } else {
    // A merged table without an order of its own points to its host, which takes the order.
    const QString hint = overview_.host ? QStringLiteral("Order goes on ") + overview_.host->name
                                        : QStringLiteral("Tap to take an order");
    column->addWidget(cardLine(hint, QStringLiteral("font-size: 12px;"), this));
  }
}

QStringList TableCard::shownTexts() const {
  return labelTexts(this);
}

void TableCard::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    emit longPressed();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  held_ = false;
  // A new left press clears held_ first, so an earlier hold cannot swallow this tap. The callback
  // only marks the hold and signals it; the release event still follows.
  hold_ = clock_->singleShot(kLongPress, [this] {
    held_ = true;
    emit longPressed();
  });
}

void TableCard::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  hold_ = {};
  // Released after 300 ms inside the card: held_ is false, so it is a tap. After 600 ms the timer
  // has already signalled the long press and held_ blocks the tap. Qt sends the release here even
  // when the pointer has left the card, hence the rect check.
  if (!held_ && rect().contains(event->position().toPoint())) emit tapped();
  held_ = false;
}

}  // namespace morvado

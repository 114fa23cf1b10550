/*
 * Builds one ticket's card from a ticket, the theme flag and a moment in time, all in the
 * constructor. Nothing is updated afterwards: a change of status, theme or waiting time needs a
 * new card. One accent colour, chosen first from the ticket's state, runs through the border,
 * band, banner and buttons. The card does not change the ticket itself; its buttons only call the
 * two callbacks it was given.
 */
#include "features/kitchen/presentation/kitchen_ticket_card.h"

#include "core/widgets/material_icon.h"
#include "features/kitchen/data/kitchen_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr QRgb kLateRed = 0xFFE53E3E;

// Cancellation is checked first because a cancelled ticket still has a kitchen status, and its
// "Start" or "Ready" would be wrong. The label must match what the constructor connects: "Got it"
// runs `served`, the others run `advance`.
QString advanceLabel(const KitchenTicket& ticket) {
  if (ticket.isCancelled()) return QStringLiteral("Got it");
  switch (ticket.status()) {
    case KitchenStatus::newTicket:
      return QStringLiteral("Start");
    case KitchenStatus::preparing:
      return QStringLiteral("Ready");
    case KitchenStatus::ready:
    case KitchenStatus::served:
      return QStringLiteral("Served");
  }
  return QStringLiteral("Served");
}

// Gives for example "07:05 PM · 12 min · add-on", with the staff name last when there is one. The
// C locale keeps the AM/PM form the same whatever language the system uses.
QString ticketMeta(const KitchenTicket& ticket, const QDateTime& now) {
  QStringList parts{QLocale::c().toString(ticket.row().createdAt.time(), QStringLiteral("hh:mm AP")),
                    QStringLiteral("%1 min").arg(ticket.waitingMinutes(now))};
  if (ticket.row().isAddOn) parts << QStringLiteral("add-on");
  if (ticket.row().staffName) parts << *ticket.row().staffName;
  return parts.join(QStringLiteral(" · "));
}

}  // namespace

// The ticket is moved into ticket_, so the body must read ticket_ and not the parameter.
KitchenTicketCard::KitchenTicketCard(KitchenTicket ticket, bool dark, const QDateTime& now,
                                     std::function<void()> advance, std::function<void()> served, QWidget* parent)
    : QFrame(parent), ticket_(std::move(ticket)) {
  setObjectName(QStringLiteral("kitchenTicket_%1").arg(ticket_.row().id));
  const QColor accent =
      QColor::fromRgba(ticket_.isCancelled() ? kKitchenCancelledColor : kitchenStatusColor(ticket_.status()));
  // The rule names this very object: QLabel is a QFrame too, so a plain QFrame rule would put the
  // border and background on every label inside. The object name must be set before this line, as
  // it is read here, for example "kitchenTicket_12".
  setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 2px solid %3; border-radius: 12px; }")
                    .arg(objectName(), dark ? QStringLiteral("#1E1E24") : QStringLiteral("white"), accent.name()));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(2, 2, 2, 10);
  column->setSpacing(6);

  auto* band = new QFrame(this);
  band->setObjectName(QStringLiteral("ticketBand"));
  // The radius of 10px is the card's 12px less its 2px border, so the band's upper corners follow
  // the inner edge.
  band->setStyleSheet(QStringLiteral("QFrame#ticketBand { background: %1; border-top-left-radius: 10px; "
                                     "border-top-right-radius: 10px; } QLabel { color: white; }")
                          .arg(accent.name()));
  auto* bandRow = new QHBoxLayout(band);
  bandRow->setContentsMargins(12, 8, 12, 8);
  // The cook must read which table, whole: its name and the other texts wrap rather than cut.
  auto* table = new QLabel(ticket_.row().tableLabel.value_or(QStringLiteral("Counter")), band);
  table->setObjectName(QStringLiteral("ticketTable"));
  table->setWordWrap(true);
  table->setStyleSheet(QStringLiteral("font-size: 17pt; font-weight: 800;"));
  auto* number = new QLabel(QStringLiteral("#%1").arg(ticket_.row().kotNo), band);
  number->setStyleSheet(QStringLiteral("font-size: 15pt; font-weight: 800;"));
  bandRow->addWidget(table, 1);
  bandRow->addWidget(number);
  column->addWidget(band);

  auto* inner = new QVBoxLayout;
  inner->setContentsMargins(12, 0, 12, 0);
  inner->setSpacing(6);
  // Lateness and the minutes in the meta line come from the same `now`, so the red text and the
  // number agree.
  late_ = ticket_.isLate(now);
  meta_ = new QLabel(ticketMeta(ticket_, now), this);
  meta_->setObjectName(QStringLiteral("ticketMeta"));
  meta_->setWordWrap(true);
  meta_->setStyleSheet(late_ ? QStringLiteral("color: %1; font-size: 12px; font-weight: 700;")
                                   .arg(QColor::fromRgba(kLateRed).name())
                             : QStringLiteral("color: palette(mid); font-size: 12px;"));
  inner->addWidget(meta_);
  if (ticket_.isCancelled()) {
    // A cancelled ticket either stops the whole order or takes single items off; the banner is
    // what tells them apart, since both have the same colour.
    auto* banner = new QLabel(ticket_.orderCancelled() ? QStringLiteral("ORDER CANCELLED — stop")
                                                       : QStringLiteral("CANCELLED ITEMS — remove"),
                              this);
    banner->setObjectName(QStringLiteral("ticketBanner"));
    banner->setWordWrap(true);
    banner->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 800;").arg(accent.name()));
    inner->addWidget(banner);
  }

  // Only the lines scroll, so a long ticket keeps its table, number and buttons in view.
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  auto* lines = new QWidget(scroll);
  auto* lineColumn = new QVBoxLayout(lines);
  lineColumn->setContentsMargins(0, 0, 0, 0);
  lineColumn->setSpacing(4);
  // Strikes through the item names of a cancelled ticket; the quantities stay plain.
  const QString strike = ticket_.isCancelled() ? QStringLiteral(" text-decoration: line-through;") : QString();
  for (const KitchenLine& line : ticket_.lines()) {
    auto* row = new QHBoxLayout;
    auto* qty = new QLabel(kitchenQuantityText(line.qty) + QStringLiteral("×"), lines);
    qty->setMinimumWidth(44);
    qty->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: 700;"));
    auto* name = new QLabel(line.name, lines);
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("font-size: 16pt;") + strike);
    // Aligned to the top so the quantity stands beside the first line of a name that wraps.
    row->addWidget(qty, 0, Qt::AlignTop);
    row->addWidget(name, 1);
    lineColumn->addLayout(row);
  }
  // Takes up the spare height, so a few lines sit together at the top instead of spreading out.
  lineColumn->addStretch();
  scroll->setWidget(lines);
  inner->addWidget(scroll, 1);

  auto* buttons = new QHBoxLayout;
  advance_ = new QPushButton(advanceLabel(ticket_), this);
  advance_->setObjectName(QStringLiteral("ticketAdvance"));
  advance_->setAutoDefault(false);
  advance_->setMinimumHeight(44);
  advance_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                         "border-radius: 8px; font-weight: 700; }")
                              .arg(accent.name()));
  // "Got it" on a cancelled ticket goes straight to served, skipping the cooking stages still
  // ahead of it.
  connect(advance_, &QPushButton::clicked, this, ticket_.isCancelled() ? served : advance);
  buttons->addWidget(advance_, 1);
  // The shortcut is left out where the main button already does its work: a cancelled ticket's
  // runs `served`, and a ready one's reads "Served". served_ then stays null, so users of
  // servedButton() must check it.
  if (!ticket_.isCancelled() && ticket_.status() != KitchenStatus::ready) {
    served_ = new QToolButton(this);
    served_->setObjectName(QStringLiteral("ticketServed"));
    served_->setToolTip(QStringLiteral("Mark served"));
    served_->setAutoRaise(true);
    served_->setIcon(materialIcon(QStringLiteral("done_all"), 22, IconStyle::outlined, accent));
    served_->setMinimumSize(44, 44);
    connect(served_, &QToolButton::clicked, this, served);
    buttons->addWidget(served_);
  }
  inner->addLayout(buttons);
  column->addLayout(inner, 1);
}

QString KitchenTicketCard::metaText() const { return meta_->text(); }

}  // namespace morvado

/*
 * Fills a widget with a dimming layer that leaves one rounded hole, and keeps a text card near it.
 * showStep stores the target rectangle and brand colour, fills the card, places it and asks for a
 * repaint; paintEvent then draws from those two stored values. A resize runs the same placement
 * again, and the two buttons only pass their clicks on as signals.
 */
#include "core/onboarding/spotlight_tour_overlay.h"

#include "core/widgets/card.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace morvado {

namespace {

constexpr int kHighlightGrowth = 6;
constexpr qreal kHighlightRadius = 12;
// Alpha 0xB3 is 179 of 255, about 70 percent black.
const QColor kDim(0, 0, 0, 0xB3);

}  // namespace

SpotlightTourOverlay::SpotlightTourOverlay(QWidget* parent) : QWidget(parent) {
  // Qt fills no background here, so the page below stays visible through the hole and the dimming.
  setAttribute(Qt::WA_NoSystemBackground);
  card_ = new Card(this);
  card_->setObjectName(QStringLiteral("tourCard"));
  card_->setFixedWidth(TooltipPosition::kCardWidth);
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(18, 16, 18, 12);
  auto* heading = new QHBoxLayout;
  icon_ = new MaterialIcon(QStringLiteral("dashboard"), 22, IconStyle::rounded, card_);
  title_ = new QLabel(card_);
  title_->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
  title_->setWordWrap(true);
  heading->addWidget(icon_);
  heading->addWidget(title_, 1);
  body_ = new QLabel(card_);
  body_->setWordWrap(true);
  body_->setStyleSheet(QStringLiteral("font-size: 13px;"));
  auto* actions = new QHBoxLayout;
  counter_ = new QLabel(card_);
  skip_ = new QPushButton(QStringLiteral("Skip"), card_);
  setButtonKind(skip_, ButtonKind::text);
  next_ = new QPushButton(QStringLiteral("Next"), card_);
  setButtonKind(next_, ButtonKind::filled);
  actions->addWidget(counter_);
  actions->addStretch();
  actions->addWidget(skip_);
  actions->addWidget(next_);
  column->addLayout(heading);
  column->addWidget(body_);
  column->addLayout(actions);
  connect(skip_, &QPushButton::clicked, this, &SpotlightTourOverlay::skipClicked);
  connect(next_, &QPushButton::clicked, this, &SpotlightTourOverlay::nextClicked);
}

// With a count of 4, index 0 shows "1 / 4" and Next, index 3 shows "4 / 4" and Done. Both labels
// emit nextClicked, so the receiver has to recognise the last step itself.
void SpotlightTourOverlay::showStep(const SpotlightTourStep& step, int index, int count, const QRect& target,
                                    const QColor& brand) {
  target_ = target;
  brand_ = brand;
  icon_->setIcon(step.guide.icon, IconStyle::rounded);
  icon_->setColor(brand);
  title_->setText(step.shownTitle());
  body_->setText(step.shownBody());
  counter_->setText(QStringLiteral("%1 / %2").arg(index + 1).arg(count));
  counter_->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; color: %1;").arg(brand.name()));
  next_->setText(index + 1 == count ? QStringLiteral("Done") : QStringLiteral("Next"));
  // Runs after the texts are set, because the card's height follows from them.
  placeCard();
  update();
}

// The card is as tall as its wrapped texts are at its fixed width, in their
// styled fonts; a size hint would keep the lines of the step shown before.
void SpotlightTourOverlay::placeCard() {
  card_->ensurePolished();
  card_->layout()->activate();
  card_->resize(TooltipPosition::kCardWidth, card_->heightForWidth(TooltipPosition::kCardWidth));
  card_->move(TooltipPosition::compute(size(), target_));
}

// Moves only the card: target_ keeps the rectangle of the last showStep.
void SpotlightTourOverlay::resizeEvent(QResizeEvent*) { placeCard(); }

void SpotlightTourOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A target at (10, 20) of 100 by 40 gives a highlight at (4, 14) of 112 by 52.
  const QRectF highlight = QRectF(target_).adjusted(-kHighlightGrowth, -kHighlightGrowth, kHighlightGrowth,
                                                    kHighlightGrowth);
  QPainterPath hole;
  hole.addRoundedRect(highlight, kHighlightRadius, kHighlightRadius);
  // The window with the highlight cut out; odd-even filling is far cheaper than subtracting paths.
  QPainterPath dim = hole;
  dim.addRect(rect());
  // A point in the hole lies inside both outlines, an even count, and stays clear; elsewhere only
  // the window's rectangle encloses it, so it is dimmed.
  dim.setFillRule(Qt::OddEvenFill);
  painter.fillPath(dim, kDim);
  painter.setPen(QPen(brand_, 3));
  painter.drawPath(hole);
}

// Taps outside the card reach neither the rail nor the page.
void SpotlightTourOverlay::mousePressEvent(QMouseEvent* event) { event->accept(); }

}  // namespace morvado

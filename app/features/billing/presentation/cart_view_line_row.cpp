/*
 * Shows one cart line as a row of controls and reports clicks on them to a handler. showLine turns
 * the line, its position and the colours into a set of shown values; show compares that set with
 * the previous one and updates the widgets that differ. The row keeps the line it shows, so a
 * click acts on the current line even after the row was given another one. Selection is handled
 * apart from this, through the row's own style sheet.
 */
#include "features/billing/presentation/cart_view_line_row.h"

#include "core/widgets/elided_label.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

// Whole rates get one decimal: 18 becomes "18.0", while 12.5 stays "12.5". A text with an exponent
// is left as it is.
QString taxPercentText(double percent) {
  QString text = QString::number(percent, 'g', 15);
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
  return text;
}

QToolButton* iconButton(const QString& name, int size, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setIconSize(QSize(size, size));
  return button;
}

}  // namespace

// A rate of 5 with a discount formatted as "10.00" gives "Tax: 5.0% Disc: -10.00". A zero rate or
// zero discount leaves its part out.
QString cartLineNote(const CartItem& line, const QString& formattedDiscount) {
  QString note;
  if (line.item.taxPercent > 0)
    note += QStringLiteral("Tax: ") + taxPercentText(line.item.taxPercent) + QStringLiteral("% ");
  if (line.itemDiscount() > Money()) note += QStringLiteral("Disc: -") + formattedDiscount;
  return note;
}

// Builds the widgets without texts or arrow icons. The first showLine fills them, since shown_
// starts out empty and so differs.
CartViewLineRow::CartViewLineRow(OnAction onAction, QWidget* parent) : Card(parent), onAction_(std::move(onAction)) {
  setObjectName(QStringLiteral("cartLine"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->setSpacing(6);

  auto* quantityColumn = new QVBoxLayout;
  quantityColumn->setSpacing(0);
  up_ = iconButton(QStringLiteral("lineUp"), 18, this);
  quantity_ = new QToolButton(this);
  quantity_->setObjectName(QStringLiteral("lineQuantity"));
  quantity_->setAutoRaise(true);
  quantity_->setCursor(Qt::PointingHandCursor);
  down_ = iconButton(QStringLiteral("lineDown"), 18, this);
  quantityColumn->addWidget(up_, 0, Qt::AlignHCenter);
  quantityColumn->addWidget(quantity_, 0, Qt::AlignHCenter);
  quantityColumn->addWidget(down_, 0, Qt::AlignHCenter);
  layout->addLayout(quantityColumn);

  nameColumn_ = new QVBoxLayout;
  nameColumn_->setSpacing(2);
  name_ = new ElidedLabel(QString(), this);
  name_->setObjectName(QStringLiteral("lineName"));
  setTextStyle(name_, TextStyle::bodyMedium);
  nameColumn_->addWidget(name_);
  price_ = new QToolButton(this);
  price_->setObjectName(QStringLiteral("linePrice"));
  price_->setCursor(Qt::PointingHandCursor);
  price_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  price_->setIconSize(QSize(12, 12));
  // Right-to-left layout puts the edit icon after the price instead of before it.
  price_->setLayoutDirection(Qt::RightToLeft);
  price_->setStyleSheet(QStringLiteral("QToolButton { border-radius: 6px; padding: 1px 6px; font-size: 12px; }"));
  nameColumn_->addWidget(price_, 0, Qt::AlignLeft);
  // The name column takes the spare width, which keeps the total and the remove button at the
  // right edge.
  layout->addLayout(nameColumn_, 1);

  total_ = new QLabel(this);
  total_->setObjectName(QStringLiteral("lineTotal"));
  total_->setStyleSheet(QStringLiteral("font-weight: 700;"));
  layout->addWidget(total_);
  auto* remove = iconButton(QStringLiteral("lineRemove"), 16, this);
  remove->setIcon(materialIcon(QStringLiteral("close"), 16, IconStyle::filled, QColor(Qt::gray)));
  layout->addWidget(remove);

  // A copy of the handler runs: the action may remove this row while it runs.
  const auto act = [this](CartLineAction action) {
    // The handler and the line are read at the click, not when the signal is connected, so a
    // reused row reports the line it shows now.
    return [this, action] {
      const OnAction onAction = onAction_;
      onAction(action, line_);
    };
  };
  connect(up_, &QToolButton::clicked, this, act(CartLineAction::up));
  connect(quantity_, &QToolButton::clicked, this, act(CartLineAction::quantity));
  connect(down_, &QToolButton::clicked, this, act(CartLineAction::down));
  connect(price_, &QToolButton::clicked, this, act(CartLineAction::price));
  connect(remove, &QToolButton::clicked, this, act(CartLineAction::remove));
}

// Quantity, price and discount are left out on purpose of matching: a line with an edited quantity
// still belongs to the same row.
bool CartViewLineRow::isLineOf(const CartItem& other) const {
  return line_.item.id == other.item.id && line_.item.name == other.item.name;
}

void CartViewLineRow::showLine(const CartItem& line, int index, const CurrencyFormatter& money, const QColor& accent,
                               const QColor& ink) {
  // Stored even when no text changes, so that the next click passes on the latest line data.
  line_ = line;
  setProperty("line", index);
  show(Shown{.quantity = line.sellUnit().formatQtyWithUnit(line.quantity),
             .name = line.item.name,
             .price = money.format(line.item.price),
             .note = cartLineNote(line, money.format(line.itemDiscount().rupees())),
             .total = money.format(line.total().rupees()),
             .accent = accent,
             .ink = ink});
}

// Relies on shown_ matching what the widgets display. Going from quantity 2 to 3 normally touches
// the quantity and total texts and leaves the icons and style sheets alone.
void CartViewLineRow::show(const Shown& next) {
  if (next == shown_) return;
  if (next.quantity != shown_.quantity) quantity_->setText(next.quantity);
  if (next.accent != shown_.accent) {
    quantity_->setStyleSheet(QStringLiteral("QToolButton { color: %1; text-decoration: underline; font-weight: 600; }")
                                 .arg(next.accent.name(QColor::HexArgb)));
  }
  if (next.ink != shown_.ink) {
    up_->setIcon(materialIcon(QStringLiteral("keyboard_arrow_up"), 18, IconStyle::filled, next.ink));
    down_->setIcon(materialIcon(QStringLiteral("keyboard_arrow_down"), 18, IconStyle::filled, next.ink));
    price_->setIcon(materialIcon(QStringLiteral("edit"), 12, IconStyle::outlined, next.ink));
  }
  if (next.name != shown_.name) name_->setText(next.name);
  if (next.price != shown_.price) price_->setText(next.price);
  if (next.note != shown_.note) {
    // The note label exists only while there is a note, so a line without one keeps no gap under
    // its price.
    if (next.note.isEmpty()) {
      delete note_;
      note_ = nullptr;
    } else if (note_ == nullptr) {
      note_ = new QLabel(next.note, this);
      note_->setObjectName(QStringLiteral("lineNote"));
      setTextStyle(note_, TextStyle::labelSmall);
      note_->setStyleSheet(QStringLiteral("font-style: italic;"));
      nameColumn_->addWidget(note_);
    } else {
      note_->setText(next.note);
    }
  }
  if (next.total != shown_.total) total_->setText(next.total);
  // Must come last, because the comparisons above need the previous values.
  shown_ = next;
}

// selected_ starts unset, so the first call is carried out even for false. A repeated true also
// goes on, because the accent may have changed.
void CartViewLineRow::setSelected(bool selected, const QColor& accent) {
  if (selected_ == selected && !selected) return;
  // The #cartLine selector keeps the border on the row itself and off the labels and buttons
  // inside it.
  const QString sheet =
      selected
          ? QStringLiteral("#cartLine { border: 2px solid %1; border-radius: 8px; }").arg(accent.name(QColor::HexArgb))
          : QString();
  selected_ = selected;
  setProperty("selected", selected);
  // Setting a style sheet makes Qt restyle the row and its children, so an unchanged one is not
  // set again.
  if (styleSheet() != sheet) setStyleSheet(sheet);
}

}  // namespace morvado

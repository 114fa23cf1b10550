/*
 * Shows a searchable, grouped list of business kinds and hands the tapped one to the caller. The
 * constructor builds the fixed parts, with the app bar and the waiter button present only when
 * their callbacks are set. Every change of the search text runs rebuildList(), which empties the
 * list and fills it again from the filtered choices. The query methods read the live widgets
 * instead of a separate model, recognising them by the object names given when they were built.
 */
#include "features/inventory/presentation/business_type_picker_screen.h"

#include "core/widgets/copyable_app_scope.h"
#include "core/widgets/damped_scroll_view.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace morvado {

namespace {

constexpr int kMaxWidth = 560;

// The second callback, onBack, is left empty and the third is set, so this shot has the waiter
// button but no app bar.
const ShotRegistration kPickerShot{"business-type-picker", [](ProviderContainer&) -> QWidget* {
                                     return new BusinessTypePickerScreen({[](BusinessType) {}, {}, [] {}});
                                   }};

// One kind: its icon in a filled circle, label, description and a chevron.
class BusinessTypeTile : public QFrame {
 public:
  BusinessTypeTile(const BusinessTypeChoice& choice, std::function<void(BusinessType)> onTap, QWidget* parent)
      : QFrame(parent), type_(choice.type), onTap_(std::move(onTap)) {
    // tiles() finds its widgets by this name, so the two strings must stay equal.
    setObjectName(QStringLiteral("businessTypeTile"));
    setProperty("businessType", businessTypeName(choice.type));
    setCursor(Qt::PointingHandCursor);
    setProperty(CopyableAppScope::kClickableProperty, true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    auto* circle = new QFrame(this);
    circle->setFixedSize(40, 40);
    // A radius of 20 is half of the fixed 40 by 40 size, which turns the square frame into a
    // circle.
    circle->setStyleSheet(QStringLiteral("background: palette(highlight); border-radius: 20px;"));
    auto* circleLayout = new QHBoxLayout(circle);
    circleLayout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new MaterialIcon(choice.icon, 22, IconStyle::outlined, circle);
    icon->setColor(Qt::white);
    circleLayout->addWidget(icon, 0, Qt::AlignCenter);
    auto* texts = new QVBoxLayout;
    auto* label = new QLabel(choice.label, this);
    label->setStyleSheet(QStringLiteral("font-weight: 700;"));
    auto* description = new QLabel(choice.description, this);
    setTextStyle(description, TextStyle::bodySmall);
    description->setWordWrap(true);
    texts->addWidget(label);
    texts->addWidget(description);
    row->addWidget(circle);
    row->addSpacing(8);
    row->addLayout(texts, 1);
    row->addWidget(new MaterialIcon(QStringLiteral("chevron_right"), 22, IconStyle::outlined, this));
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Acts on release and only inside the tile, so a user who presses and then slides off it
    // selects nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onTap_(type_);
  }

 private:
  BusinessType type_;
  std::function<void(BusinessType)> onTap_;
};

}  // namespace

BusinessTypePickerScreen::BusinessTypePickerScreen(Callbacks callbacks, QWidget* parent)
    : QWidget(parent), callbacks_(std::move(callbacks)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The button exists only if onBack is set, so its click handler can call onBack without testing
  // it; calling an empty std::function would throw.
  if (callbacks_.onBack) {
    auto* appBar = new QHBoxLayout;
    auto* back = new QToolButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    back->setAutoRaise(true);
    back->setIcon(materialIcon(QStringLiteral("arrow_back"), 22, IconStyle::filled, palette().color(QPalette::WindowText)));
    connect(back, &QToolButton::clicked, this, [this] { callbacks_.onBack(); });
    auto* title = new QLabel(QStringLiteral("Change business type"), this);
    setTextStyle(title, TextStyle::titleLarge);
    appBar->addWidget(back);
    appBar->addWidget(title, 1);
    outer->addLayout(appBar);
  }

  auto* centred = new QHBoxLayout;
  auto* column = new QWidget(this);
  column->setMaximumWidth(kMaxWidth);
  auto* content = new QVBoxLayout(column);
  content->setContentsMargins(16, 24, 16, 16);
  auto* heading = new QLabel(QStringLiteral("What is your business type?"), column);
  heading->setObjectName(QStringLiteral("pickerHeading"));
  setTextStyle(heading, TextStyle::headlineSmall);
  heading->setStyleSheet(QStringLiteral("font-weight: 700;"));
  auto* intro = new QLabel(QStringLiteral("We will load a matching sample catalog so you can start billing faster. You "
                                          "can replace or import your own products anytime."),
                           column);
  intro->setObjectName(QStringLiteral("pickerIntro"));
  intro->setWordWrap(true);
  search_ = new QLineEdit(column);
  search_->setPlaceholderText(QStringLiteral("Search industries…"));
  search_->addAction(materialIcon(QStringLiteral("search"), 18, IconStyle::outlined, palette().color(QPalette::Text)),
                     QLineEdit::LeadingPosition);
  connect(search_, &QLineEdit::textChanged, this, [this] { rebuildList(); });

  list_ = new QWidget;
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new DampedScrollView(list_, 80, nullptr, column);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);

  content->addWidget(heading);
  content->addWidget(intro);
  content->addSpacing(12);
  content->addWidget(search_);
  content->addSpacing(8);
  content->addWidget(scroll, 1);
  // Without this callback joinAsWaiter_ stays null, and so does the result of
  // joinAsWaiterButton().
  if (callbacks_.onJoinAsWaiter) {
    joinAsWaiter_ = new QPushButton(QStringLiteral("Join as a waiter phone (the shop already uses Morvado)"), column);
    joinAsWaiter_->setIcon(
        materialIcon(QStringLiteral("room_service"), 18, IconStyle::outlined, palette().color(QPalette::ButtonText)));
    setButtonKind(joinAsWaiter_, ButtonKind::outlined);
    joinAsWaiter_->setStyleSheet(QStringLiteral("font-size: 13px;"));
    connect(joinAsWaiter_, &QPushButton::clicked, this, [this] { callbacks_.onJoinAsWaiter(); });
    content->addWidget(joinAsWaiter_);
  }
  centred->addStretch();
  // The column takes the width first, up to kMaxWidth, and the stretches on both sides share what
  // is left. In a window 800 wide it gets 560, with about 120 on each side.
  centred->addWidget(column, 100);
  centred->addStretch();
  outer->addLayout(centred, 1);
  // The first fill has to be called by hand, as textChanged fires only on a later edit. It needs
  // search_, list_ and listLayout_ to be set already.
  rebuildList();
}

// Replaces the whole content of the list. The result is either the single "no match" label or, for
// each group, a heading followed by its tiles, with a stretch at the end.
void BusinessTypePickerScreen::rebuildList() {
  while (QLayoutItem* item = listLayout_->takeAt(0)) {
    // takeAt() only detaches the layout item, so the widget and the item are deleted separately.
    // The trailing stretch has no widget, and deleting null does nothing. Deleting at once, not
    // through deleteLater(), means showsNoMatch() can't find a label left from the previous
    // search.
    delete item->widget();
    delete item;
  }
  const auto matches = filterBusinessTypes(search_->text());
  if (matches.empty()) {
    auto* none = new QLabel(QStringLiteral("No match. Try “textile”, “pharmacy”, “bakery”…"), list_);
    none->setObjectName(QStringLiteral("noMatch"));
    none->setAlignment(Qt::AlignCenter);
    // This label is the only entry, and its stretch of 1 lets it fill the free height, so the text
    // sits in the middle.
    listLayout_->addWidget(none, 1);
    return;
  }
  for (const auto& [group, members] : groupBusinessTypes(matches)) {
    auto* heading = new QLabel(group, list_);
    heading->setObjectName(QStringLiteral("groupHeading"));
    setTextStyle(heading, TextStyle::titleSmall);
    listLayout_->addWidget(heading);
    for (const auto& choice : members) {
      // Each tile keeps its own copy of the callback, so it needs no pointer back to this screen.
      listLayout_->addWidget(new BusinessTypeTile(choice, callbacks_.onSelected, list_));
    }
  }
  // Takes up the spare height, so a short result stays at the top instead of spreading out.
  listLayout_->addStretch();
}

// Walks the layout, so the order is the one on screen. Headings fail the name test, and the
// closing stretch gives a null widget.
QList<QWidget*> BusinessTypePickerScreen::tiles() const {
  QList<QWidget*> shown;
  for (int i = 0; i < listLayout_->count(); ++i) {
    QWidget* widget = listLayout_->itemAt(i)->widget();
    if (widget && widget->objectName() == QStringLiteral("businessTypeTile")) shown << widget;
  }
  return shown;
}

QStringList BusinessTypePickerScreen::groupHeadings() const {
  QStringList headings;
  for (int i = 0; i < listLayout_->count(); ++i) {
    // qobject_cast gives null for tiles as well as for the null widget of the stretch, so one test
    // covers both.
    auto* label = qobject_cast<QLabel*>(listLayout_->itemAt(i)->widget());
    if (label && label->objectName() == QStringLiteral("groupHeading")) headings << label->text();
  }
  return headings;
}

bool BusinessTypePickerScreen::showsNoMatch() const { return list_->findChild<QLabel*>(QStringLiteral("noMatch")); }

}  // namespace morvado

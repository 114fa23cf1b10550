#include "features/inventory/presentation/stock_levels_tab.h"

#include "core/l10n/currency_notifier.h"
#include "core/utils/subscription.h"
#include "core/widgets/card.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/theme_mode_notifier.h"
#include "core/widgets/theme_roles.h"
#include "domain/sell_unit.h"
#include "features/inventory/data/stock_screen_queries.h"
#include "features/inventory/data/stock_status.h"
#include "features/inventory/presentation/stock_colors.h"
#include "features/inventory/presentation/stock_qty_display.h"
#include "features/settings/data/shop_profile_notifier.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace morvado {

namespace {

const QString kStockLevelSeparator = QStringLiteral(" · ");

class PressableCard : public Card {
 public:
  PressableCard(std::function<void()> onPressed, QWidget* parent) : Card(parent), onPressed_(std::move(onPressed)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) onPressed_();
  }

 private:
  std::function<void()> onPressed_;
};

QString chipName(StockFilter filter) {
  switch (filter) {
    case StockFilter::low:
      return QStringLiteral("chip_low");
    case StockFilter::out:
      return QStringLiteral("chip_out");
    default:
      return QStringLiteral("chip_all");
  }
}

QWidget* figureTile(const QString& value, const QString& label, const std::optional<QColor>& colour, QWidget* parent) {
  auto* tile = new QWidget(parent);
  tile->setObjectName(QStringLiteral("figure_") + label);
  auto* column = new QVBoxLayout(tile);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(2);
  auto* shown = new QLabel(value, tile);
  shown->setObjectName(QStringLiteral("figureValue"));
  shown->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700; ") +
                       (colour ? textColourStyle(*colour) : QString()));
  auto* caption = new QLabel(label, tile);
  setTextStyle(caption, TextStyle::bodySmall);
  // Captions wrap, so the five figures fit a compact window.
  caption->setWordWrap(true);
  caption->setAlignment(Qt::AlignHCenter);
  column->addWidget(shown, 0, Qt::AlignHCenter);
  column->addWidget(caption);
  return tile;
}

}  // namespace

StockLevelsTab::StockLevelsTab(ProviderContainer& container, StockFilter filter, ItemAction adjust, ItemAction history,
                               QWidget* parent)
    : QWidget(parent),
      container_(container),
      filter_(filter),
      adjust_(std::move(adjust)),
      history_(std::move(history)) {
  setObjectName(QStringLiteral("stockLevelsTab"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto* page = new QWidget(scroll);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(10);

  notice_ = new QFrame(page);
  notice_->setObjectName(QStringLiteral("stockOffNotice"));
  notice_->setStyleSheet(
      QStringLiteral("#stockOffNotice { background: rgba(237, 137, 54, 0.12); border: 1px solid rgba(237, 137, 54, "
                     "0.4); border-radius: 12px; }"));
  auto* noticeRow = new QHBoxLayout(notice_);
  auto* info = new MaterialIcon(QStringLiteral("info"), 22, IconStyle::outlined, notice_);
  info->setColor(kStockOrange);
  auto* noticeTexts = new QVBoxLayout;
  auto* noticeTitle = new QLabel(QStringLiteral("Stock tracking is turned off in Shop profile"), notice_);
  noticeTitle->setStyleSheet(QStringLiteral("font-weight: 600;"));
  auto* noticeText =
      new QLabel(QStringLiteral("Stock is still recorded here, but inventory screens hide it."), notice_);
  noticeText->setWordWrap(true);
  noticeTexts->addWidget(noticeTitle);
  noticeTexts->addWidget(noticeText);
  noticeRow->addWidget(info, 0, Qt::AlignTop);
  noticeRow->addLayout(noticeTexts, 1);
  column->addWidget(notice_);

  figuresHost_ = new QVBoxLayout;
  column->addLayout(figuresHost_);

  auto* controls = new QHBoxLayout;
  search_ = new QLineEdit(page);
  search_->setObjectName(QStringLiteral("stockSearch"));
  search_->setPlaceholderText(QStringLiteral("Search name or code"));
  search_->addAction(
      materialIcon(QStringLiteral("search"), 18, IconStyle::filled, palette().color(QPalette::PlaceholderText)),
      QLineEdit::LeadingPosition);
  category_ = new QComboBox(page);
  category_->setObjectName(QStringLiteral("stockCategory"));
  category_->addItem(QStringLiteral("All categories"));
  controls->addWidget(search_, 1);
  controls->addWidget(category_);
  column->addLayout(controls);

  auto* chips = new QHBoxLayout;
  auto* group = new QButtonGroup(this);
  for (const StockFilter each : {StockFilter::all, StockFilter::low, StockFilter::out}) {
    auto* chip = new QPushButton(page);
    chip->setObjectName(chipName(each));
    chip->setCheckable(true);
    chip->setChecked(each == filter_);
    setButtonKind(chip, ButtonKind::chip);
    group->addButton(chip);
    connect(chip, &QPushButton::clicked, this, [this, each] { setFilter(each); });
    chips->addWidget(chip);
  }
  chips->addStretch();
  column->addLayout(chips);

  empty_ = new QLabel(page);
  empty_->setObjectName(QStringLiteral("stockEmpty"));
  empty_->setAlignment(Qt::AlignCenter);
  untracked_ = new QLabel(page);
  untracked_->setObjectName(QStringLiteral("stockUntracked"));
  setTextStyle(untracked_, TextStyle::bodySmall);
  setTextStyle(empty_, TextStyle::bodyMedium);
  column->addWidget(empty_);
  column->addWidget(untracked_);
  cardsHost_ = new QVBoxLayout;
  column->addLayout(cardsHost_);
  column->addStretch();
  scroll->setWidget(page);

  connect(search_, &QLineEdit::textChanged, this, &StockLevelsTab::rebuild);
  connect(category_, &QComboBox::currentIndexChanged, this, &StockLevelsTab::rebuild);
  keepUntilDestroyed(this, container_.listen(
                               stockItemsProvider,
                               [this](const AsyncValue<std::vector<Item>>& value) {
                                 items_ = value.valueOr({});
                                 rebuild();
                               },
                               true));
  keepUntilDestroyed(this, container_.listen(
                               allCategoriesProvider,
                               [this](const AsyncValue<std::vector<Category>>& value) {
                                 categories_ = value.valueOr({});
                                 showCategories();
                               },
                               true));
  keepUntilDestroyed(this, container_.listen(shopProfileProvider, [this](const ShopProfile&) { rebuild(); }));
  keepUntilDestroyed(this,
                     container_.listen(currencyFormatterProvider, [this](const CurrencyFormatter&) { rebuild(); }));
  keepUntilDestroyed(this, container_.listen(themeModeProvider, [this](bool) { rebuild(); }));
}

QPushButton* StockLevelsTab::chip(StockFilter filter) const { return findChild<QPushButton*>(chipName(filter)); }

QString StockLevelsTab::emptyText() const { return empty_->isHidden() ? QString() : empty_->text(); }

QString StockLevelsTab::untrackedText() const { return untracked_->isHidden() ? QString() : untracked_->text(); }

QString StockLevelsTab::figure(const QString& name) const {
  const auto* tile = figures_ ? figures_->findChild<QWidget*>(QStringLiteral("figure_") + name) : nullptr;
  return tile ? tile->findChild<QLabel*>(QStringLiteral("figureValue"))->text() : QString();
}

void StockLevelsTab::setFilter(StockFilter filter) {
  filter_ = filter;
  chip(filter)->setChecked(true);
  rebuild();
}

void StockLevelsTab::showCategories() {
  const QVariant chosen = category_->currentData();
  const QSignalBlocker quiet(category_);
  category_->clear();
  category_->addItem(QStringLiteral("All categories"));
  for (const Category& each : categories_) category_->addItem(each.name, QVariant::fromValue<qint64>(each.id));
  const int index = chosen.isValid() ? category_->findData(chosen) : 0;
  category_->setCurrentIndex(std::max(index, 0));
  rebuild();
}

void StockLevelsTab::rebuild() {
  const std::vector<Item> tracked = trackedItems(items_);
  const auto lowCount =
      std::count_if(tracked.begin(), tracked.end(), [](const Item& item) { return isLowStock(item); });
  const auto outCount =
      std::count_if(tracked.begin(), tracked.end(), [](const Item& item) { return isOutOfStock(item); });
  double atCost = 0;
  double atPrice = 0;
  for (const Item& item : tracked) {
    if (item.stockQty <= 0) continue;
    atCost += item.stockQty * item.costPrice.value_or(0);
    atPrice += item.stockQty * item.price;
  }
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  notice_->setVisible(!container_.read(shopProfileProvider).isStockEnabled);

  delete figures_;
  figures_ = new Card(this);
  auto* figureRow = new QHBoxLayout(figures_);
  figureRow->setContentsMargins(12, 12, 12, 12);
  figureRow->addWidget(figureTile(QString::number(tracked.size()), QStringLiteral("Tracked items"), {}, figures_));
  figureRow->addWidget(figureTile(QString::number(lowCount), QStringLiteral("Low stock"),
                                  lowCount > 0 ? std::optional(kStockOrange) : std::nullopt, figures_));
  figureRow->addWidget(figureTile(QString::number(outCount), QStringLiteral("Out of stock"),
                                  outCount > 0 ? std::optional(kStockRed) : std::nullopt, figures_));
  figureRow->addWidget(figureTile(money.format(atCost), QStringLiteral("Value at cost"), {}, figures_));
  figureRow->addWidget(figureTile(money.format(atPrice), QStringLiteral("Value at price"), {}, figures_));
  figuresHost_->addWidget(figures_);

  chip(StockFilter::all)->setText(QStringLiteral("All"));
  chip(StockFilter::low)->setText(QStringLiteral("Low (%1)").arg(lowCount));
  chip(StockFilter::out)->setText(QStringLiteral("Out (%1)").arg(outCount));

  const QVariant category = category_->currentData();
  shown_ = filterStockItems(tracked, filter_, search_->text(),
                            category.isValid() ? std::optional<std::int64_t>(category.value<qint64>()) : std::nullopt);
  empty_->setHidden(!shown_.empty());
  empty_->setText(tracked.empty() ? QStringLiteral("No items with tracked stock yet.")
                                  : QStringLiteral("No items match."));
  const std::size_t untracked = items_.size() - tracked.size();
  untracked_->setHidden(untracked == 0);
  untracked_->setText(QStringLiteral("%1 item(s) have unlimited stock and are not listed.").arg(untracked));

  delete cards_;
  cards_ = new QWidget(this);
  auto* cardColumn = new QVBoxLayout(cards_);
  cardColumn->setContentsMargins(0, 0, 0, 0);
  for (const Item& item : shown_) cardColumn->addWidget(itemCard(item, cards_));
  cardsHost_->addWidget(cards_);
}

QWidget* StockLevelsTab::itemCard(const Item& item, QWidget* parent) {
  const bool dark = container_.read(themeModeProvider);
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  auto* card = new PressableCard([this, item] { adjust_(item); }, parent);
  card->setObjectName(QStringLiteral("stockCard"));
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(14, 10, 10, 10);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = new QLabel(item.name, card);
  name->setStyleSheet(QStringLiteral("font-weight: 600;"));
  QStringList parts;
  if (item.code && !item.code->isEmpty()) parts << *item.code;
  if (item.costPrice) parts << QStringLiteral("Cost ") + money.format(*item.costPrice);
  parts << QStringLiteral("Alert at ") + sellUnitFromStorage(item.sellUnit).formatQty(effectiveLowStockThreshold(item));
  auto* subtitle = new QLabel(parts.join(kStockLevelSeparator), card);
  subtitle->setObjectName(QStringLiteral("stockCardSubtitle"));
  setTextStyle(subtitle, TextStyle::bodySmall);
  texts->addWidget(name);
  texts->addWidget(subtitle);
  auto* history = new QToolButton(card);
  history->setObjectName(QStringLiteral("historyButton"));
  history->setAutoRaise(true);
  history->setToolTip(QStringLiteral("History"));
  history->setIcon(
      materialIcon(QStringLiteral("history"), 20, IconStyle::outlined, palette().color(QPalette::WindowText)));
  connect(history, &QToolButton::clicked, this, [this, item] { history_(item); });
  row->addLayout(texts, 1);
  row->addWidget(new StockQtyDisplay(item, dark, card));
  row->addWidget(history);
  return card;
}

}  // namespace morvado

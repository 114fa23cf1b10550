/*
 * Lists the links to the day-to-day store screens in one card inside a scroll view. The whole page
 * is made afresh by rebuild(), once from the constructor and again when the GST invoicing setting
 * or the theme changes, so no widget is updated in place. A click on a link hands its route to
 * push_; the view does no navigation itself.
 */
#include "features/reports/presentation/retail_view.h"

#include "core/utils/subscription.h"
#include "core/widgets/card.h"
#include "core/widgets/damped_scroll_view.h"
#include "core/widgets/responsive_layout.h"
#include "core/widgets/theme_mode_notifier.h"
#include "features/settings/data/gst_settings.h"
#include "features/purchases/presentation/purchases_routes.h"
#include "features/reports/presentation/gst_filing_link.h"
#include "features/reports/presentation/report_widgets.h"
#include "core/widgets/settings_tiles.h"
#include "features/shifts/presentation/shifts_routes.h"

#include <QLabel>
#include <QVBoxLayout>

namespace morvado {

namespace {

// One row of the card. The char pointers are to string literals, so copies of the struct can share
// them. A row with onlyWithGst set is left out while GST invoicing is off.
struct RetailLink {
  const char* icon;
  const char* title;
  const char* subtitle;
  QString route;
  bool onlyWithGst;
};

// The order here is the order on the page. The GST route is an argument because rebuild() reads it
// from the container each time.
std::vector<RetailLink> retailLinks(const QString& gstFiling) {
  return {
      {"assignment_return", "Returns & refunds", "Restock items from a past sale", QStringLiteral("/returns"), false},
      {"local_shipping", "Suppliers & purchase orders", "Supplier dues, purchase orders, receiving stock",
       suppliersLocation(), false},
      {"account_balance", "GST returns", "GSTR-1 Excel for the offline tool and GSTR-3B figures",
       gstFiling, true},
      {"receipt", "Expenses", "Rent, salary, bills \u2014 one-off or recurring", QStringLiteral("/expenses"), false},
      {"point_of_sale", "Shifts & cash drawer", "Opening float, closing count, variance", shiftsLocation(), false},
  };
}

}  // namespace

RetailView::RetailView(ProviderContainer& container, std::function<void(const QString&)> push, QWidget* parent)
    : QWidget(parent), container_(container), push_(std::move(push)) {
  setObjectName(QStringLiteral("retailView"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  // Both callbacks capture this, so their subscriptions are tied to the widget's lifetime. They
  // come after column_ is set, since rebuild() adds the new page to that layout.
  keepUntilDestroyed(this, container_.listen(gstInvoicingEnabledProvider, [this](bool) { rebuild(); }));
  keepUntilDestroyed(this, container_.listen(themeModeProvider, [this](bool) { rebuild(); }));
  rebuild();
}

void RetailView::rebuild() {
  const ReportPalette palette = ReportPalette::of(container_.read(themeModeProvider));
  const bool gst = container_.read(gstInvoicingEnabledProvider);
  const bool compact = ResponsiveLayout::isCompact(this);
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  const int inset = compact ? 12 : 24;
  column->setContentsMargins(inset, inset, inset, compact ? inset + 72 : inset);
  column->setSpacing(6);
  column->addWidget(reportLabel(QStringLiteral("Retail operations"), 18, 700, palette.text, page));
  column->addWidget(reportLabel(QStringLiteral("Returns, purchasing, expenses and shifts."), 13, 400, palette.secondary,
                                page));
  column->addSpacing(10);
  auto* card = new ReportCard(palette, {}, page);
  QLabel* note = reportLabel(QStringLiteral("Use these tools for day-to-day store operations. GST CSV and Z-report are "
                                            "under Export in the header above."),
                             13, 400, palette.secondary, card);
  note->setWordWrap(true);
  card->body()->addWidget(note);
  bool first = true;
  for (const RetailLink& link : retailLinks(container_.read(gstFilingLinkProvider))) {
    // The skip comes before the divider, so a row left out leaves no stray line: five rows have
    // four dividers, and four rows have three.
    if (link.onlyWithGst && !gst) continue;
    if (!first) card->body()->addWidget(new Divider(card));
    first = false;
    auto* tile = new LinkTile(QString::fromLatin1(link.icon), QString::fromUtf8(link.title),
                              QString::fromUtf8(link.subtitle), card);
    tile->setObjectName(QStringLiteral("retailLink"));
    // The route is captured by value because link refers into a list that is gone once the loop
    // ends, long before a click.
    connect(tile, &OptionTile::clicked, this, [this, route = link.route] { push_(route); });
    card->body()->addWidget(tile);
  }
  column->addWidget(card);
  column->addStretch();
  auto* scroll = new DampedScrollView(page, 160, nullptr, this);
  // deleteLater() lets the old page live until control is back in the event loop, in case a signal
  // from inside it led here. content_ moves to the new page at once, so linkTitles() doesn't count
  // the old tiles.
  if (content_) content_->deleteLater();
  content_ = scroll;
  column_->addWidget(scroll);
}

QStringList RetailView::linkTitles() const {
  QStringList titles;
  if (!content_) return titles;
  for (const QWidget* tile : content_->findChildren<QWidget*>(QStringLiteral("retailLink"))) {
    // isHidden() is about the tile's own hidden state, not whether it is on screen, so the titles
    // are also found while the view itself is not shown.
    if (tile->parent() && !tile->isHidden()) {
      if (const auto* title = tile->findChild<QLabel*>(QStringLiteral("title"))) titles << title->text();
    }
  }
  return titles;
}

}  // namespace morvado

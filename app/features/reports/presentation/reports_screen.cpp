/*
 * Runs the reports screen: a header with presets, dates and actions above one of three views, the
 * analytics tabs, the bill history or the retail view. Changes of days, theme, currency or layout
 * go through rebuildTabsWhenShown(), which builds the tabs now if they are showing and otherwise
 * marks them stale for later. A rebuild takes one snapshot of range, palette and database in
 * tabContext_, fills the stack with empty pages and builds only the chosen tab; showTab() builds
 * another when it is first chosen. Nothing is built before the first resize. The screen also
 * registers its own screenshot subjects.
 */
#include "features/reports/presentation/reports_screen.h"

#include "core/database/app_database.h"
#include "core/l10n/currency_notifier.h"
#include "core/utils/clock.h"
#include "core/widgets/damped_scroll_view.h"
#include "core/widgets/dialog_button_row.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/responsive_layout.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_mode_notifier.h"
#include "core/widgets/theme_roles.h"
#include "core/widgets/wrap_row.h"
#include "features/reports/presentation/bill_history_view.h"
#include "features/reports/presentation/compact_outlined_button.h"
#include "features/reports/presentation/report_area.h"
#include "features/reports/presentation/report_tabs.h"
#include "features/reports/presentation/reports_export_menu.h"
#include "features/reports/presentation/retail_view.h"
#include "features/reports/presentation/sales_shot_fixture.h"

#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

namespace morvado {

namespace {

// The earliest day the date picker offers; the presets and setRange() are not held to it.
const QDate kReportsFirstPickable(2020, 1, 1);

using ReportTabBuilder = QWidget* (*)(const ReportTabContext&);

// A tab's title and the function that builds its page. The place in kReportTabs is the tab's index
// in the bar, in the page stack and in tabBuilt_, and the screenshot registrations below pick tabs
// by the same number.
struct ReportTab {
  const char* title;
  ReportTabBuilder build;
};

constexpr ReportTab kReportTabs[] = {
    {"Overview & Sales", buildOverviewTab},         {"Categories", buildCategoriesTab},
    {"Taxes & HSN", buildTaxesTab},                 {"Inventory & Stock", buildInventoryTab},
    {"Payments & Items", buildPaymentsAndItemsTab}, {"Tables", buildTablesTab},
};

bool reportAreasSettled(const QWidget* root) {
  // Stays false while no area is found, so a screen whose tab is not built yet does not count as
  // settled.
  bool any = false;
  for (const QWidget* widget : root->findChildren<QWidget*>()) {
    const auto* area = dynamic_cast<const ReportArea*>(widget);
    if (!area) continue;
    if (area->state() == ReportArea::State::waiting) return false;
    any = true;
  }
  return any;
}

// Seeds the sample sales, has the screen read them, then waits until no area of the tab is still
// waiting. A screen destroyed meanwhile counts as settled, so the wait can end.
Task<void> settleReportsShot(ProviderContainer* container, QPointer<ReportsScreen> screen) {
  co_await seedSalesShot(*container);
  if (screen) screen->reload();
  co_await waitUntilSalesShotShows(*container, [screen] { return !screen || reportAreasSettled(screen); });
}

ShotRegistry::Factory reportsShot(int tab) {
  return [tab](ProviderContainer& container, const ShotOptions&) {
    auto* screen = new ReportsScreen(container, [](const QString&) {});
    // Set before the first resize, so this only selects the tab; the first build then starts with
    // it and no other tab is read.
    screen->tabBar()->setCurrentIndex(tab);
    return ShotSubject{screen, [screen = QPointer(screen), &container] { return settleReportsShot(&container, screen); }};
  };
}

// The number is the position in kReportTabs, so reordering that table means changing these too.
const ShotRegistration kReportsOverviewShot{"reports-overview", reportsShot(0)};
const ShotRegistration kReportsCategoriesShot{"reports-categories", reportsShot(1)};
const ShotRegistration kReportsTaxesShot{"reports-taxes", reportsShot(2)};
const ShotRegistration kReportsInventoryShot{"reports-inventory", reportsShot(3)};
const ShotRegistration kReportsPaymentsShot{"reports-payments", reportsShot(4)};
const ShotRegistration kReportsTablesShot{"reports-tables", reportsShot(5)};

Task<void> settleBillHistoryShot(ProviderContainer* container, QPointer<ReportsScreen> screen) {
  co_await seedSalesShot(*container);
  if (screen) screen->refresh();
  // historyView() is used without a null test: the registration below calls showView(history)
  // first, which creates the view.
  co_await waitUntilSalesShotShows(*container, [screen] { return !screen || screen->historyView()->loaded(); });
}

const ShotRegistration kBillHistoryShot{"bill-history", [](ProviderContainer& container, const ShotOptions&) {
                                          auto* screen = new ReportsScreen(container, [](const QString&) {});
                                          screen->showView(ReportsScreen::View::history);
                                          return ShotSubject{screen, [screen = QPointer(screen), &container] {
                                                               return settleBillHistoryShot(&container, screen);
                                                             }};
                                        }};

const ShotRegistration kReportsRetailShot{"reports-retail", [](ProviderContainer& container) -> QWidget* {
                                            auto* screen = new ReportsScreen(container, [](const QString&) {});
                                            screen->showView(ReportsScreen::View::retail);
                                            return screen;
                                          }};

}  // namespace

ReportsScreen::ReportsScreen(ProviderContainer& container, std::function<void(const QString&)> push, QWidget* parent)
    : QWidget(parent), container_(container), push_(std::move(push)) {
  setObjectName(QStringLiteral("reportsScreen"));
  const QDate today = container_.read(clockProvider)->now().date();
  // Opens on today and the 30 days before it, 31 days with both ends counted; the "30 days" preset
  // goes back only 29.
  first_ = today.addDays(-30);
  last_ = today;
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  // Needs column_ and the dates, as it adds itself to the column and writes the range on its
  // button.
  buildHeader();
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(QStringLiteral("reportsTabs"));
  tabs_->setExpanding(false);
  // The scroll area around the bar does the scrolling, so the bar must not add arrows of its own.
  tabs_->setUsesScrollButtons(false);
  tabs_->setDrawBase(false);
  // "&&": a tab shows one "&" where a single one would mark a shortcut.
  for (const ReportTab& tab : kReportTabs) tabs_->addTab(QString::fromUtf8(tab.title).replace(u'&', QStringLiteral("&&")));
  // Scrolls sideways on narrow windows, every tab at its full width.
  auto* tabStrip = new QScrollArea(this);
  tabStrip->setObjectName(QStringLiteral("reportsTabStrip"));
  tabStrip->setFrameShape(QFrame::NoFrame);
  tabStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tabStrip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tabStrip->setWidget(tabs_);
  tabStrip_ = tabStrip;
  // Comes after the header, the bar and the strip exist, because it styles and measures all three.
  styleHeader();
  column_->addWidget(tabStrip);
  pages_ = new QStackedWidget(this);
  column_->addWidget(pages_, 1);
  // Connected after the tabs are added, since adding the first one already emits currentChanged,
  // and after pages_ exists, which showTab() needs.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { showTab(index); });
  // A tab chosen with the keys or the wheel comes into view on a narrow window.
  connect(tabs_, &QTabBar::currentChanged, tabStrip, [this, tabStrip](int index) {
    const QRect tab = tabs_->tabRect(index);
    // The margin is half the tab plus 8 px around its centre: a tab 100 px wide centred at 250
    // brings 192 to 308 into view, so its whole title shows and not just its middle.
    tabStrip->ensureVisible(tab.center().x(), tab.center().y(), tab.width() / 2 + 8, 0);
  });
  // The built widgets hold their colours, so a new theme restyles the header and builds the tabs
  // again. A hidden history is left alone here, because showView() reloads it when it is shown.
  keepUntilDestroyed(this, container_.listen(themeModeProvider, [this](bool) {
    styleHeader();
    updateViewButtons();
    rebuildTabsWhenShown();
    if (history_ && view_ == View::history) history_->reload();
  }));
  // The currency symbol is part of the tab context, so tabs built with the old one have to be
  // built again.
  keepUntilDestroyed(this, container_.listen(currencyProvider, [this](const QString&) {
    rebuildTabsWhenShown();
    if (history_ && view_ == View::history) history_->reload();
  }));
  // Built at the first resize, at the screen's real width: opening reads the tabs once, not once per layout.
  tabsStale_ = true;
}

// The tabs and the Download menu both take their days from here, so an export covers the same days
// as the figures on screen.
ReportRange ReportsScreen::queryRange() const { return ReportRange::days(first_, last_); }

void ReportsScreen::setRange(QDate first, QDate last) {
  // The dates are taken as given, so callers must pass the earlier one first; the date picker
  // sorts its two before calling.
  first_ = first;
  last_ = last;
  reload();
}

void ReportsScreen::choosePreset(Preset preset) {
  // Read from the clock at each press, so a screen left open past midnight uses the new day.
  const QDate today = container_.read(clockProvider)->now().date();
  switch (preset) {
    case Preset::today:
      return setRange(today, today);
    case Preset::sevenDays:
      // Today is one of the seven: on the 10th this gives the 4th to the 10th.
      return setRange(today.addDays(-6), today);
    case Preset::thirtyDays:
      return setRange(today.addDays(-29), today);
    case Preset::thisMonth:
      return setRange(QDate(today.year(), today.month(), 1), today);
  }
}

void ReportsScreen::reload() {
  ++reloadCount_;
  // The button text comes first and does not depend on the view, since the dates stay visible
  // above the history and retail views too.
  updateRangeButton();
  rebuildTabsWhenShown();
  if (history_ && view_ == View::history) history_->reload();
}

void ReportsScreen::refresh() {
  // Goes back to the first page even when the history is hidden, so it opens there next time.
  if (history_) history_->setPage(0);
  reload();
}

void ReportsScreen::showView(View view) {
  // Set before anything else, because showTab() and rebuildTabsWhenShown() decide by view_ whether
  // the tabs may be built.
  view_ = view;
  const bool analytics = view == View::analytics;
  tabStrip_->setVisible(analytics);
  pages_->setVisible(analytics);
  // Made the first time it is asked for and then kept, hidden while another view shows.
  if (view == View::history && !history_) {
    // The callback holds a QPointer, so a call that arrives after the screen is gone does nothing.
    history_ = new BillHistoryView(container_, [screen = QPointer(this)] {
      if (screen) screen->refresh();
    }, this);
    column_->addWidget(history_, 1);
  }
  if (view == View::retail && !retail_) {
    retail_ = new RetailView(container_, push_, this);
    column_->addWidget(retail_, 1);
  }
  if (history_) history_->setVisible(view == View::history);
  if (retail_) retail_->setVisible(view == View::retail);
  // Shown again, the history is read again; the analytics, when what they show changed meanwhile.
  if (view == View::history) history_->reload();
  // Before the first resize the real width is not known; the tabs then stay stale and
  // resizeEvent() builds them.
  if (analytics && tabsStale_ && sized_) {
    rebuildTabs();
  } else if (analytics) {
    // Builds the current tab if it was selected while another view was showing and has no page
    // yet.
    showTab(tabs_->currentIndex());
  }
  updateViewButtons();
}

// The history and retail views read none of the analytics: the tabs are built again once they show.
void ReportsScreen::rebuildTabsWhenShown() {
  if (view_ == View::analytics && sized_) {
    rebuildTabs();
  } else {
    // Picked up by showView() when the analytics come back, or by the next resize while they show.
    tabsStale_ = true;
  }
}

// The header and the tab bar on the surface colour; the chosen tab in the accent colour, the others muted.
void ReportsScreen::styleHeader() {
  // Runs once from the constructor and again at each theme change, so it replaces whole style
  // sheets and adds nothing to the old ones.
  const ReportPalette palette = ReportPalette::of(container_.read(themeModeProvider));
  header_->setStyleSheet(QStringLiteral("QWidget#reportsHeader { background: %1; }").arg(palette.surface.name()));
  // The "> QWidget" part reaches the scroll area's viewport, which would otherwise keep its own
  // background beside the tabs.
  tabStrip_->setStyleSheet(QStringLiteral("QScrollArea#reportsTabStrip, QScrollArea#reportsTabStrip > QWidget, "
                                          "QTabBar#reportsTabs { background: %1; }")
                               .arg(palette.surface.name()));
  // The size on the bar itself, so its font is the one its tabs are measured by.
  tabs_->setStyleSheet(QStringLiteral("QTabBar#reportsTabs { font-size: 12px; } "
                                      "QTabBar#reportsTabs::tab { color: %1; background: transparent; "
                                      "border: none; border-bottom: 2px solid transparent; padding: 10px 14px; } "
                                      "QTabBar#reportsTabs::tab:selected { color: %2; font-weight: 600; "
                                      "border-bottom: 2px solid %2; }")
                           .arg(palette.secondary.name(), palette.accent.name()));
  // The strip does not resize its widget, so the bar is given its size here, after the new font
  // size and padding have changed its size hint. The strip's height then follows the bar.
  tabs_->resize(tabs_->sizeHint());
  tabStrip_->setFixedHeight(tabs_->sizeHint().height());
}

void ReportsScreen::updateViewButtons() {
  // The four buttons are made together in buildHeader(), so testing one stands for all.
  if (!historyButton_) return;
  const bool dark = container_.read(themeModeProvider);
  const ReportPalette palette = ReportPalette::of(dark);
  // The last argument marks the button of the view now showing; the other two buttons stand for no
  // view and leave it out.
  styleCompactOutlined(historyButton_, palette, dark, view_ == View::history);
  styleCompactOutlined(retailButton_, palette, dark, view_ == View::retail);
  styleCompactOutlined(download_, palette, dark);
  styleCompactOutlined(rangeButton_, palette, dark);
}

void ReportsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Set before the calls below, because rebuildTabsWhenShown() builds nothing until the screen has
  // been sized.
  sized_ = true;
  fitActionStrip();
  // Compares with the layout the tabs were last built for, so resizing within one layout reads
  // nothing again.
  const bool layoutChanged = ResponsiveLayout::isCompact(this) != builtCompact_;
  // The button keeps its own record of the layout, since it must change its text even while the
  // tabs are hidden and not rebuilt.
  if (ResponsiveLayout::isCompact(this) != rangeButtonCompact_) updateRangeButton();
  if (layoutChanged || (tabsStale_ && view_ == View::analytics)) rebuildTabsWhenShown();
  if (layoutChanged && history_ && view_ == View::history) history_->reload();
}

void ReportsScreen::buildHeader() {
  header_ = new QWidget(this);
  header_->setObjectName(QStringLiteral("reportsHeader"));
  header_->setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(20, 14, 20, 8);
  auto* titles = new QVBoxLayout;
  titles_ = titles;
  titles->setSpacing(6);
  auto* title = new QLabel(QStringLiteral("Reports & Analytics"), header_);
  title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
  titles->addWidget(title);
  auto* presets = new WrapRow(6, header_);
  const std::pair<const char*, Preset> choices[] = {{"Today", Preset::today},
                                                    {"7 days", Preset::sevenDays},
                                                    {"30 days", Preset::thirtyDays},
                                                    {"This month", Preset::thisMonth}};
  for (const auto& [label, preset] : choices) {
    auto* chip = new QPushButton(QString::fromUtf8(label), presets);
    chip->setObjectName(QStringLiteral("reportsPreset"));
    chip->setAutoDefault(false);
    setButtonKind(chip, ButtonKind::chip);
    connect(chip, &QPushButton::clicked, this, [this, preset] { choosePreset(preset); });
    presets->addWidget(chip);
  }
  titles->addWidget(presets);
  row->addLayout(titles, 1);

  // The actions scroll sideways when the window is too narrow for them beside the title.
  auto* actions = new QWidget;
  auto* buttons = new QHBoxLayout(actions);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(6);
  buttons->setAlignment(Qt::AlignTop);
  const bool dark = container_.read(themeModeProvider);
  const ReportPalette palette = ReportPalette::of(dark);
  // Starts without text; updateRangeButton() at the end of this function fills it in.
  rangeButton_ = compactOutlinedButton({}, QStringLiteral("calendar_month"), palette, dark, actions);
  rangeButton_->setObjectName(QStringLiteral("reportsRange"));
  connect(rangeButton_, &QPushButton::clicked, this, [this] { openRangePicker(); });
  buttons->addWidget(rangeButton_);
  auto* refresh = new QToolButton(actions);
  refresh->setObjectName(QStringLiteral("reportsRefresh"));
  refresh->setToolTip(QStringLiteral("Refresh"));
  refresh->setIcon(materialIcon(QStringLiteral("refresh"), 20, IconStyle::outlined, palette.accent));
  // The this-> is needed because `refresh` is the button inside this function.
  connect(refresh, &QToolButton::clicked, this, [this] { this->refresh(); });
  buttons->addWidget(refresh);
  // A view button shows its view; pressed again, the analytics come back.
  auto viewButton = [&](const QString& text, const QString& icon, View view, const char* name) {
    QPushButton* button = compactOutlinedButton(text, icon, palette, dark, actions);
    button->setObjectName(QString::fromLatin1(name));
    // The captures are by value, as the connection outlives the surrounding helper. view_ is read
    // at each press, which is what makes the button a toggle.
    connect(button, &QPushButton::clicked, this, [this, view] { showView(view_ == view ? View::analytics : view); });
    buttons->addWidget(button);
    return button;
  };
  historyButton_ = viewButton(QStringLiteral("History"), QStringLiteral("history"), View::history, "reportsHistory");
  retailButton_ = viewButton(QStringLiteral("Retail"), QStringLiteral("storefront"), View::retail, "reportsRetail");
  // The range is passed as a function and not as a value, so the menu gets the days shown at the
  // moment an entry is chosen.
  download_ = new ReportsExportMenu(container_, this, [this] { return queryRange(); }, palette, dark, actions);
  buttons->addWidget(download_);
  auto* actionStrip = new QScrollArea(header_);
  actionStrip->setObjectName(QStringLiteral("reportsActions"));
  actionStrip->setFrameShape(QFrame::NoFrame);
  actionStrip->setWidgetResizable(true);
  actionStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  actionStrip->setStyleSheet(QStringLiteral("QScrollArea#reportsActions, QScrollArea#reportsActions > QWidget > QWidget "
                                            "{ background: transparent; }"));
  actionStrip->setWidget(actions);
  // Leaves room for the sideways bar at all times; otherwise it would cover the lower part of the
  // buttons when it appears.
  actionStrip->setFixedHeight(actions->sizeHint().height() + actionStrip->horizontalScrollBar()->sizeHint().height());
  actionStrip_ = actionStrip;
  row->addWidget(actionStrip, 0, Qt::AlignTop);
  column_->addWidget(header_);
  // Comes last, as it also fits the action strip, which needs the titles and the strip to be in
  // place.
  updateRangeButton();
}

void ReportsScreen::updateRangeButton() {
  if (!rangeButton_) return;
  // Remembered for resizeEvent(), which changes the text only when the layout differs from this.
  rangeButtonCompact_ = ResponsiveLayout::isCompact(this);
  rangeButton_->setText(rangeButtonCompact_
                            ? QStringLiteral("Dates")
                            : first_.toString(QStringLiteral("MMM d")) + QStringLiteral(" – ") +
                                  last_.toString(QStringLiteral("MMM d, yyyy")));
  // The text may have become wider or narrower, and with it the room the actions need.
  fitActionStrip();
}

// The actions take all the width they need that the title and presets leave them; only beyond that they scroll.
void ReportsScreen::fitActionStrip() {
  if (!actionStrip_ || !titles_) return;
  const auto* row = static_cast<QHBoxLayout*>(header_->layout());
  const QMargins margins = row->contentsMargins();
  // With a 900 px window, margins of 40, a spacing of 10 and titles that need 300, the room is
  // 550. Actions 480 px wide then get 480 and do not scroll; at 620 they get at least 550 and
  // scroll for the rest.
  const int room = width() - margins.left() - margins.right() - row->spacing() - titles_->minimumSize().width();
  // On a very narrow window the room turns negative. It is raised to 0 because std::clamp requires
  // an upper bound that is not below the lower one.
  actionStrip_->setMinimumWidth(std::clamp(actionStrip_->widget()->sizeHint().width(), 0, std::max(room, 0)));
}

void ReportsScreen::openRangePicker() {
  const QDate today = container_.read(clockProvider)->now().date();
  auto* dialog = new QDialog(this);
  dialog->setObjectName(QStringLiteral("reportsRangePicker"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("Dates"));
  auto* column = new QVBoxLayout(dialog);
  auto* form = new QFormLayout;
  auto makeEdit = [&](QDate date, const char* name) {
    auto* edit = new QDateEdit(date, dialog);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    // Later days than today cannot be picked, and a starting date outside the limits is moved to
    // the nearest one.
    edit->setDateRange(kReportsFirstPickable, today);
    edit->setDisplayFormat(QStringLiteral("d MMM yyyy"));
    return edit;
  };
  QDateEdit* from = makeEdit(first_, "reportsRangeFrom");
  QDateEdit* to = makeEdit(last_, "reportsRangeTo");
  form->addRow(QStringLiteral("From"), from);
  form->addRow(QStringLiteral("To"), to);
  column->addLayout(form);
  auto* apply = new QPushButton(QStringLiteral("Apply"), dialog);
  apply->setObjectName(QStringLiteral("reportsRangeApply"));
  connect(apply, &QPushButton::clicked, dialog, &QDialog::accept);
  addDialogButtonRow(dialog, column, {apply});
  // The two edits belong to the dialog. They can still be read here, since closing only schedules
  // the deletion and it runs after this handler.
  connect(dialog, &QDialog::accepted, this, [this, from, to] {
    // A "to" before "from" is taken as the same days the other way round.
    setRange(std::min(from->date(), to->date()), std::max(from->date(), to->date()));
  });
  // Returns at once and leaves the dialog open; the new range is set only through accepted, so
  // closing it any other way keeps the old days.
  dialog->open();
}

void ReportsScreen::rebuildTabs() {
  // Cleared before showTab() below, which refuses to build while the tabs are stale.
  tabsStale_ = false;
  builtCompact_ = ResponsiveLayout::isCompact(this);
  const bool dark = container_.read(themeModeProvider);
  const std::shared_ptr<AppDatabase> database = container_.read(appDatabaseProvider);
  // Tabs chosen later are built from this same snapshot, so all pages agree on days, colours and
  // currency until the next rebuild.
  tabContext_ = ReportTabContext{.reports = database->reports(),
                                 .reportsBeside = database->reportsBeside(),
                                 .range = queryRange(),
                                 .palette = ReportPalette::of(dark),
                                 .dark = dark,
                                 .compact = builtCompact_,
                                 .symbol = container_.read(currencyProvider),
                                 .push = push_,
                                 .container = &container_};
  // A bar without a current tab reports -1, which becomes the first tab.
  const int current = std::max(tabs_->currentIndex(), 0);
  while (pages_->count() > 0) {
    QWidget* old = pages_->widget(0);
    // removeWidget() only takes the page out of the stack and does not delete it, hence the
    // deleteLater(). The next page then moves to index 0, so the loop always works on that one.
    pages_->removeWidget(old);
    old->deleteLater();
  }
  // Only the tab shown is built (and read) now; each other one when it is first chosen.
  tabBuilt_.assign(std::size(kReportTabs), false);
  // Empty pages hold the places, so that page and tab indexes match before the tabs are built.
  for (std::size_t index = 0; index < std::size(kReportTabs); ++index) pages_->addWidget(new QWidget);
  showTab(current);
  setStyleSheet(
      QStringLiteral("QWidget#reportsScreen { background: %1; }").arg(tabContext_->palette.background.name()));
}

// A tab chosen while the history or retail view shows, or while the tabs wait to be built again, is only brought
// forward: it is built once the analytics show.
void ReportsScreen::showTab(int index) {
  // QTabBar reports -1 when no tab is current.
  if (index < 0) return;
  // Without a context there is nothing to build from, and a stale one would read the old days or
  // colours.
  const bool readable = tabContext_ && !tabsStale_ && view_ == View::analytics;
  if (readable && !tabBuilt_[static_cast<std::size_t>(index)]) buildTab(index);
  pages_->setCurrentIndex(index);
}

void ReportsScreen::buildTab(int index) {
  tabBuilt_[static_cast<std::size_t>(index)] = true;
  const int inset = builtCompact_ ? 12 : 24;
  auto* framed = new QWidget;
  framed->setObjectName(QStringLiteral("reportsTab"));
  auto* margins = new QVBoxLayout(framed);
  // The compact layout leaves 72 px more at the bottom, 84 in all, against 24 in the wide one.
  margins->setContentsMargins(inset, inset, inset, builtCompact_ ? inset + 72 : inset);
  margins->addWidget(kReportTabs[index].build(*tabContext_));
  QWidget* placeholder = pages_->widget(index);
  // The new page goes in at the index the placeholder leaves, so the pages after it keep their
  // numbers. The stack may switch its current page during the swap; showTab() sets it afterwards.
  pages_->removeWidget(placeholder);
  placeholder->deleteLater();
  pages_->insertWidget(index, new DampedScrollView(framed, 160, nullptr, pages_));
}

}  // namespace morvado

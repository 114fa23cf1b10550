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
#include "features/kitchen/presentation/wrap_row.h"
#include "features/reports/presentation/report_area.h"
#include "features/reports/presentation/report_tabs.h"
#include "features/reports/presentation/sales_shot_fixture.h"

#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

const QDate kReportsFirstPickable(2020, 1, 1);

using ReportTabBuilder = QWidget* (*)(const ReportTabContext&);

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
  bool any = false;
  for (const QWidget* widget : root->findChildren<QWidget*>()) {
    const auto* area = dynamic_cast<const ReportArea*>(widget);
    if (!area) continue;
    if (area->state() == ReportArea::State::waiting) return false;
    any = true;
  }
  return any;
}

Task<void> settleReportsShot(ProviderContainer* container, QPointer<ReportsScreen> screen) {
  co_await seedSalesShot(*container);
  if (screen) screen->reload();
  co_await waitUntilSalesShotShows(*container, [screen] { return !screen || reportAreasSettled(screen); });
}

ShotRegistry::Factory reportsShot(int tab) {
  return [tab](ProviderContainer& container, const ShotOptions&) {
    auto* screen = new ReportsScreen(container, [](const QString&) {});
    screen->tabBar()->setCurrentIndex(tab);
    return ShotSubject{screen, [screen = QPointer(screen), &container] { return settleReportsShot(&container, screen); }};
  };
}

const ShotRegistration kReportsOverviewShot{"reports-overview", reportsShot(0)};
const ShotRegistration kReportsCategoriesShot{"reports-categories", reportsShot(1)};
const ShotRegistration kReportsTaxesShot{"reports-taxes", reportsShot(2)};
const ShotRegistration kReportsInventoryShot{"reports-inventory", reportsShot(3)};
const ShotRegistration kReportsPaymentsShot{"reports-payments", reportsShot(4)};
const ShotRegistration kReportsTablesShot{"reports-tables", reportsShot(5)};

}  // namespace

ReportsScreen::ReportsScreen(ProviderContainer& container, std::function<void(const QString&)> push, QWidget* parent)
    : QWidget(parent), container_(container), push_(std::move(push)) {
  setObjectName(QStringLiteral("reportsScreen"));
  const QDate today = container_.read(clockProvider)->now().date();
  first_ = today.addDays(-30);
  last_ = today;
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  buildHeader();
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(QStringLiteral("reportsTabs"));
  tabs_->setExpanding(false);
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
  tabStrip->setFixedHeight(tabs_->sizeHint().height());
  tabs_->resize(tabs_->sizeHint());
  column_->addWidget(tabStrip);
  pages_ = new QStackedWidget(this);
  column_->addWidget(pages_, 1);
  connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
  // A tab chosen with the keys or the wheel comes into view on a narrow window.
  connect(tabs_, &QTabBar::currentChanged, tabStrip, [this, tabStrip](int index) {
    const QRect tab = tabs_->tabRect(index);
    tabStrip->ensureVisible(tab.center().x(), tab.center().y(), tab.width() / 2 + 8, 0);
  });
  keepUntilDestroyed(this, container_.listen(themeModeProvider, [this](bool) { rebuildTabs(); }));
  keepUntilDestroyed(this, container_.listen(currencyProvider, [this](const QString&) { rebuildTabs(); }));
  rebuildTabs();
}

ReportRange ReportsScreen::queryRange() const { return ReportRange::days(first_, last_); }

void ReportsScreen::setRange(QDate first, QDate last) {
  first_ = first;
  last_ = last;
  reload();
}

void ReportsScreen::choosePreset(Preset preset) {
  const QDate today = container_.read(clockProvider)->now().date();
  switch (preset) {
    case Preset::today:
      return setRange(today, today);
    case Preset::sevenDays:
      return setRange(today.addDays(-6), today);
    case Preset::thirtyDays:
      return setRange(today.addDays(-29), today);
    case Preset::thisMonth:
      return setRange(QDate(today.year(), today.month(), 1), today);
  }
}

void ReportsScreen::reload() {
  ++reloadCount_;
  updateRangeButton();
  rebuildTabs();
}

void ReportsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (ResponsiveLayout::isCompact(this) != builtCompact_) {
    updateRangeButton();
    rebuildTabs();
  }
}

void ReportsScreen::buildHeader() {
  header_ = new QWidget(this);
  header_->setObjectName(QStringLiteral("reportsHeader"));
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(20, 14, 20, 8);
  auto* titles = new QVBoxLayout;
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

  rangeButton_ = new QPushButton(header_);
  rangeButton_->setObjectName(QStringLiteral("reportsRange"));
  rangeButton_->setAutoDefault(false);
  setButtonKind(rangeButton_, ButtonKind::outlined);
  rangeButton_->setIcon(materialIcon(QStringLiteral("calendar_month"), 16, IconStyle::outlined,
                                     palette().color(QPalette::ButtonText)));
  connect(rangeButton_, &QPushButton::clicked, this, [this] { openRangePicker(); });
  row->addWidget(rangeButton_, 0, Qt::AlignTop);
  auto* refresh = new QToolButton(header_);
  refresh->setObjectName(QStringLiteral("reportsRefresh"));
  refresh->setToolTip(QStringLiteral("Refresh"));
  refresh->setIcon(materialIcon(QStringLiteral("refresh"), 20, IconStyle::outlined, palette().color(QPalette::Highlight)));
  connect(refresh, &QToolButton::clicked, this, [this] { reload(); });
  row->addWidget(refresh, 0, Qt::AlignTop);
  column_->addWidget(header_);
  updateRangeButton();
}

void ReportsScreen::updateRangeButton() {
  if (!rangeButton_) return;
  rangeButton_->setText(ResponsiveLayout::isCompact(this)
                            ? QStringLiteral("Dates")
                            : first_.toString(QStringLiteral("MMM d")) + QStringLiteral(" – ") +
                                  last_.toString(QStringLiteral("MMM d, yyyy")));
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
  connect(dialog, &QDialog::accepted, this, [this, from, to] {
    // A "to" before "from" is taken as the same days the other way round.
    setRange(std::min(from->date(), to->date()), std::max(from->date(), to->date()));
  });
  dialog->open();
}

void ReportsScreen::rebuildTabs() {
  builtCompact_ = ResponsiveLayout::isCompact(this);
  const bool dark = container_.read(themeModeProvider);
  const ReportTabContext context{.reports = container_.read(appDatabaseProvider)->reports(),
                                 .range = queryRange(),
                                 .palette = ReportPalette::of(dark),
                                 .dark = dark,
                                 .compact = builtCompact_,
                                 .symbol = container_.read(currencyProvider),
                                 .push = push_,
                                 .container = &container_};
  const int current = std::max(tabs_->currentIndex(), 0);
  while (pages_->count() > 0) {
    QWidget* old = pages_->widget(0);
    pages_->removeWidget(old);
    old->deleteLater();
  }
  const int inset = builtCompact_ ? 12 : 24;
  for (const ReportTab& tab : kReportTabs) {
    auto* framed = new QWidget;
    framed->setObjectName(QStringLiteral("reportsTab"));
    auto* margins = new QVBoxLayout(framed);
    margins->setContentsMargins(inset, inset, inset, builtCompact_ ? inset + 72 : inset);
    margins->addWidget(tab.build(context));
    auto* scroll = new DampedScrollView(framed, 160, nullptr, pages_);
    pages_->addWidget(scroll);
  }
  pages_->setCurrentIndex(current);
  setStyleSheet(QStringLiteral("QWidget#reportsScreen { background: %1; }").arg(context.palette.background.name()));
}

}  // namespace morvado

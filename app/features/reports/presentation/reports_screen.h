// The reports screen: one date range for all it shows, the presets and a range
// picker, Refresh, the analytics tabs over the range, the bill history and the
// retail links (the header's "History" and "Retail" views), and the "Download"
// menu of exports over the same days. The range covers whole local days, the
// last one included. The tabs' queries run when the range is set, on Refresh,
// and when the theme or the compact layout changes, for the tab shown; each
// other tab is built and read when it is first chosen after that. Never on a
// repaint or a resize within one layout.
//
//   auto* reports = new ReportsScreen(container, [&](const QString& to) { router->push(to); });
#pragma once

#include "core/providers/provider_container.h"
#include "features/reports/data/report_range.h"
#include "features/reports/presentation/report_tabs.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace morvado {

class BillHistoryView;
class ReportsExportMenu;
class RetailView;

class ReportsScreen : public QWidget {
 public:
  enum class Preset { today, sevenDays, thirtyDays, thisMonth };
  enum class View { analytics, history, retail };

  ReportsScreen(ProviderContainer& container, std::function<void(const QString&)> push, QWidget* parent = nullptr);

  QDate firstDay() const { return first_; }
  QDate lastDay() const { return last_; }
  ReportRange queryRange() const;
  int reloadCount() const { return reloadCount_; }
  // A new range from the picker: the days given, even when they are the ones shown.
  void setRange(QDate first, QDate last);
  void choosePreset(Preset preset);
  void reload();
  // Refresh: reload, the bill history back on its first page.
  void refresh();
  void showView(View view);
  View view() const { return view_; }
  QTabBar* tabBar() const { return tabs_; }
  BillHistoryView* historyView() const { return history_; }
  RetailView* retailView() const { return retail_; }
  ReportsExportMenu* exportMenu() const { return download_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildHeader();
  void styleHeader();
  void rebuildTabs();
  void rebuildTabsWhenShown();
  void showTab(int index);
  void buildTab(int index);
  void openRangePicker();
  void updateRangeButton();
  void updateViewButtons();
  void fitActionStrip();

  ProviderContainer& container_;
  std::function<void(const QString&)> push_;
  QDate first_;
  QDate last_;
  int reloadCount_ = 0;
  bool builtCompact_ = false;
  QVBoxLayout* column_ = nullptr;
  QWidget* header_ = nullptr;
  QPushButton* rangeButton_ = nullptr;
  // Whether the range button shows the compact "Dates": the screen is built before it is in its window.
  bool rangeButtonCompact_ = false;
  QScrollArea* actionStrip_ = nullptr;
  QVBoxLayout* titles_ = nullptr;
  QTabBar* tabs_ = nullptr;
  QScrollArea* tabStrip_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  // What the tabs of the latest build show, for a tab built when it is first chosen.
  std::optional<ReportTabContext> tabContext_;
  std::vector<bool> tabBuilt_;
  View view_ = View::analytics;
  bool tabsStale_ = false;
  bool sized_ = false;  // the first build waits for the screen's real width
  QPushButton* historyButton_ = nullptr;
  QPushButton* retailButton_ = nullptr;
  ReportsExportMenu* download_ = nullptr;
  BillHistoryView* history_ = nullptr;
  RetailView* retail_ = nullptr;
};

}  // namespace morvado

// The register's home: today's figures, quick actions to the main screens, the
// daily sales trend with its period menu and the five newest bills with
// preview, PDF and reprint. Everything comes from dashboardStatsProvider; the
// page is built again only when its figures, the period, the theme, the
// language, the currency or a module switch change, never on a repaint.
//
//   auto* home = new DashboardScreen(container, {.go = goTo, .push = pushTo});
#pragma once

#include "core/providers/provider_container.h"

#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace morvado {

struct DashboardNavigation {
  std::function<void(const QString&)> go;    // replaces the shell's location
  std::function<void(const QString&)> push;  // opens on top; back returns here
};

class DashboardScreen : public QWidget {
 public:
  // From this width on the chart and the recent bills stand side by side, the stat cards in one row.
  static constexpr int kWideFrom = 900;
  static constexpr int kRecentBillsBesideChartFrom = 1200;

  DashboardScreen(ProviderContainer& container, DashboardNavigation navigation, QWidget* parent = nullptr);

  enum class Shown { loading, error, data };
  Shown shown() const { return shown_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  QWidget* buildPage(bool wide);
  QWidget* buildLoading();
  QWidget* buildError(const QString& text);
  QWidget* buildHeader(QWidget* parent);
  QWidget* buildQuickStats(bool wide, QWidget* parent);
  QWidget* buildQuickActions(QWidget* parent);
  QWidget* buildSalesChart(QWidget* parent);
  QWidget* buildRecentBills(QWidget* parent);
  QString text(const char* key) const;

  ProviderContainer& container_;
  DashboardNavigation navigation_;
  QVBoxLayout* column_ = nullptr;
  QWidget* body_ = nullptr;
  Shown shown_ = Shown::loading;
  bool builtWide_ = false;
  bool builtBesideChart_ = false;
};

}  // namespace morvado

// "GST returns": the shop owner picks a month or a quarter, reads the GSTR-3B figures to copy into the portal,
// checks the GSTR-1 counts and warnings, and saves the GSTR-1 workbook. The GST settings card sits on top.
//
// The figures are computed when the screen opens (the previous month), on a period choice and on a new shop state,
// nothing else: a repaint, a resize or a change of the other settings reads nothing. While a new computation
// runs the last figures stay; only the latest computation is shown.
//
//   auto* screen = new GstFilingScreen(container, [&](const QString& to) { router->push(to); });
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/gst/data/gst_filing_periods.h"
#include "features/gst/data/gst_return_data.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace morvado {

class GstSettingsCard;

class GstFilingScreen : public QWidget {
  Q_OBJECT

 public:
  enum class Results { computing, failed, shown };

  GstFilingScreen(ProviderContainer& container, std::function<void(const QString&)> push, QWidget* parent = nullptr);

  const std::vector<GstFilingPeriod>& periods() const { return periods_; }
  const GstFilingPeriod& period() const { return periods_[static_cast<std::size_t>(periodIndex_)]; }
  QComboBox* periodBox() const { return periodBox_; }
  GstSettingsCard* settingsCard() const { return settings_; }
  // Waiting for the first figures, showing the failure of the latest computation, or showing figures.
  Results results() const { return results_; }
  // The latest computation has not ended yet.
  bool computing() const { return endedGeneration_ != generation_; }
  // The shown figures' workbook name; empty before any.
  QString suggestedFileName() const;
  void choosePeriod(int index);
  // Computes the chosen period again, as a new shop state does.
  void reload();

 signals:
  // The latest computation has ended: its figures or its failure are shown.
  void resultsShown();

 private:
  static Task<void> compute(QPointer<GstFilingScreen> self, ProviderContainer* container, int generation,
                            ReportRange period);
  static Task<void> saveWorkbook(QPointer<GstFilingScreen> self, ProviderContainer* container, GstReturnData data,
                                 QString fileName);

  void showFigures(GstReturnData data);
  void showFailure(const QString& error);
  void replaceResults(QWidget* content);
  void exportWorkbook();
  void updateGstinNote();

  ProviderContainer& container_;
  std::function<void(const QString&)> push_;
  std::vector<GstFilingPeriod> periods_;
  int periodIndex_ = 1;
  int generation_ = 0;
  int endedGeneration_ = 0;
  // The shop GSTIN the latest computation read; none until it has read one.
  std::optional<QString> computedGstin_;
  Results results_ = Results::computing;
  bool exporting_ = false;
  std::optional<GstReturnData> shown_;
  GstSettingsCard* settings_;
  QComboBox* periodBox_;
  QVBoxLayout* resultsColumn_;
  QProgressBar* progress_;
  QWidget* content_ = nullptr;
  QLabel* gstinNote_ = nullptr;
};

}  // namespace morvado

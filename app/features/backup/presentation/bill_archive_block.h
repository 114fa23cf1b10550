// The bill archive block of the billing preferences: the window bills stay
// live, how many bills are live and archived, backup advice once there are
// many, and the run that moves the older bills to the archive now.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/billing/data/bill_archive_service.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QSlider;

namespace morvado {

class BillArchiveBlock : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSliderMin = 30;
  static constexpr int kSliderMax = 730;
  static constexpr int kSliderStep = 10;

  explicit BillArchiveBlock(ProviderContainer& container, QWidget* parent = nullptr);

  QSlider* slider() const { return slider_; }
  QPushButton* archiveButton() const { return archive_; }
  QPushButton* downloadBackupButton() const { return download_; }
  QPushButton* exportSalesCsvButton() const { return exportCsv_; }
  QString windowText() const;
  QString countsText() const;
  bool showsBackupAdvice() const;

 private:
  static Task<void> loadCounts(QPointer<BillArchiveBlock> self, std::shared_ptr<BillArchiveService> archive, int run);
  static Task<void> archiveOldBills(QPointer<BillArchiveBlock> self, ProviderContainer* container, int days);

  void showWindow(int days);
  void queryCounts();
  void showCounts(std::optional<BillCounts> counts);

  ProviderContainer& container_;
  QLabel* window_;
  QSlider* slider_;
  QLabel* sliderValue_;
  QLabel* counts_;
  QLabel* countsNote_;
  QWidget* advice_;
  QLabel* adviceText_;
  QPushButton* download_;
  QPushButton* exportCsv_;
  QPushButton* archive_;
  int refreshCounter_ = 0;
};

}  // namespace morvado

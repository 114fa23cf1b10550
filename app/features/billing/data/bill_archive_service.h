// BillArchiveService: moves bills older than the shop's retention window from
// the live tables into the archive, and counts both. A bill moves with all its
// lines in one transaction and keeps its id, so every reader that looks in both
// tables finds it as it was, and no line stays behind in bill_items.
//
//   Task<int> moving = container.read(billArchiveServiceProvider)->archiveBillsBefore(now.addDays(-days));
//   const int moved = co_await std::move(moving);
#pragma once

#include "core/database/app_database.h"
#include "core/providers/provider.h"

#include <QDateTime>

#include <cstdint>
#include <memory>

namespace morvado {

struct BillCounts {
  std::int64_t active = 0;
  std::int64_t archived = 0;

  bool operator==(const BillCounts&) const = default;
};

class BillArchiveService {
 public:
  // Bills per transaction, so a first run over years of bills lets other work in between.
  static constexpr int kBatchSize = 200;

  explicit BillArchiveService(std::shared_ptr<AppDatabase> database);
  virtual ~BillArchiveService() = default;

  // Moves every live bill dated strictly before `cutoff` (whole seconds), oldest
  // ids first, one batch per transaction; gives how many moved. A failing batch
  // rolls back whole and its error reaches the caller; earlier batches stay moved.
  virtual Task<int> archiveBillsBefore(QDateTime cutoff) const;
  virtual Task<BillCounts> billCounts() const;

 private:
  std::shared_ptr<AppDatabase> database_;
};

extern const Provider<std::shared_ptr<BillArchiveService>> billArchiveServiceProvider;

}  // namespace morvado

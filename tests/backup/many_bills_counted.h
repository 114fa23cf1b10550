// A bill archive that counts enough bills for the settings' archive block to show its backup advice and buttons;
// what the block then saves reads the real file.
#pragma once

#include "features/billing/data/bill_archive_service.h"

namespace morvado::testing {

class ManyBillsCounted : public BillArchiveService {
 public:
  ManyBillsCounted() : BillArchiveService(nullptr) {}
  Task<BillCounts> billCounts() const override { co_return BillCounts{1200, 300}; }
};

}  // namespace morvado::testing

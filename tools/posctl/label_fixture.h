// The items fixture of `posctl labels`; its form is at the top of pdf_commands.h.
#pragma once

#include "features/hardware/data/label_print_service.h"

#include <QString>

#include <stdexcept>
#include <vector>

namespace posctl {

class LabelFixtureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LabelFixture {
  QString currencySymbol;
  std::vector<morvado::LabelSheetEntry> entries;
};

// Throws LabelFixtureError naming the file and what is wrong.
LabelFixture readLabelFixture(const QString& path);

}  // namespace posctl

// Where the register's estimate sheet leads: the pages of estimates, which
// belong to quotations, above billing; quotations supplies them
// (features/quotations/presentation/quotation_estimate_pages.cpp).
#pragma once

#include "core/providers/provider.h"

#include <QString>

#include <functional>

namespace morvado {

struct EstimatePages {
  // A new estimate; `fromCart`: it starts from the cart's lines.
  std::function<QString(bool fromCart)> newEstimate;
  // The saved estimates.
  std::function<QString()> estimates;
};

extern const Provider<EstimatePages> estimatePagesProvider;

}  // namespace morvado

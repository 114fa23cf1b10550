// The estimates' pages the register's estimate sheet leads to (estimate_pages_hook.h).
#include "features/billing/presentation/estimate_pages_hook.h"

#include "features/quotations/presentation/quotations_routes.h"

namespace morvado {

const Provider<EstimatePages> estimatePagesProvider{
    "estimatePagesProvider",
    [](Ref&) { return EstimatePages{.newEstimate = createEstimateLocation, .estimates = estimatesLocation}; }};

}  // namespace morvado

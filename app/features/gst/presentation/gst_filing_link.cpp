/*
 * Provides the GST filing location to reports, which need not include GST routes.
 */
#include "features/reports/presentation/gst_filing_link.h"

#include "features/gst/presentation/gst_routes.h"

namespace morvado {

const Provider<QString> gstFilingLinkProvider{"gstFilingLinkProvider", [](Ref&) { return gstFilingLocation(); }};

}  // namespace morvado

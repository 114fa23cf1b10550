// Where the retail view's "GST returns" link leads. The filing screen stands
// above reports, so GST supplies it (features/gst/presentation/gst_filing_link.cpp).
#pragma once

#include "core/providers/provider.h"

#include <QString>

namespace morvado {

extern const Provider<QString> gstFilingLinkProvider;

}  // namespace morvado

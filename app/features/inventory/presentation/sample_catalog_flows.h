// The import sheet's two sample-catalogue actions: save a shop kind's sample
// catalogue as a CSV file, or import it into the catalogue and show the summary.
// Both report through snack bars and stop quietly once `screen` is gone.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/inventory/data/business_type.h"

#include <QPointer>
#include <QWidget>

namespace morvado {

Task<void> downloadBusinessTypeSampleCsv(QPointer<QWidget> screen, ProviderContainer* container, BusinessType type);
Task<void> importBusinessTypeSample(QPointer<QWidget> screen, ProviderContainer* container, BusinessType type);

}  // namespace morvado

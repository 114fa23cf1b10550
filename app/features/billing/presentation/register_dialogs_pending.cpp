#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace morvado {

Task<void> reprintBill(QWidget*, ProviderContainer&, std::int64_t) { co_return; }

Task<void> shareBillPdf(QWidget*, ProviderContainer&, std::int64_t, std::optional<QString>) { co_return; }

}  // namespace morvado

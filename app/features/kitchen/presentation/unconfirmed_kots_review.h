// At the register's start: KOTs a run left unconfirmed (the printer did not
// confirm them, or the register stopped while it sent them) are shown to the
// cashier, "KOT #11 may not have printed", with "Retry" and "Mark as sent".
// Started once beside the register's shell; nothing shows once `owner` went.
#pragma once

#include "core/providers/provider_container.h"

class QObject;

namespace morvado {

void startUnconfirmedKotsReview(ProviderContainer& container, QObject* owner);

}  // namespace morvado

// The cart line's two questions: "Set Quantity" (count units) and "Override
// Price". Both close after every submit; an entry they cannot use changes
// nothing and shows no error.
#pragma once

#include "core/database/generated/items_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace morvado {

// Trimmed, "," read as ".", above 0, at most the most one line takes and at most three decimals.
std::optional<double> parseLineQuantity(const QString& text);
// Trimmed and as typed (no comma), 0 or more, at most two decimals: the bill writer refuses finer ones.
std::optional<double> parseLinePrice(const QString& text);

Task<void> askLineQuantity(QPointer<QWidget> host, ProviderContainer* container, Item item, double quantity);
Task<void> askLinePrice(QPointer<QWidget> host, ProviderContainer* container, Item item);

}  // namespace morvado

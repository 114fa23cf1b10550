// Where a KOT is in the kitchen: new, preparing, ready, served. Kept on the
// ticket apart from its billing status, by its storage word; an unknown word
// reads as new.
#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace morvado {

enum class KitchenStatus { newTicket, preparing, ready, served };

QString kitchenStatusStorage(KitchenStatus status);  // "new", "preparing", "ready", "served"
QString kitchenStatusLabel(KitchenStatus status);    // "New", "Preparing", "Ready", "Served"
QRgb kitchenStatusColor(KitchenStatus status);
KitchenStatus kitchenStatusFromStorage(const std::optional<QString>& stored);
// Only the exact storage words; none for anything else (a request asking for an unknown stage).
std::optional<KitchenStatus> kitchenStatusNamed(const QString& word);
// The stage after `status`: preparing after new, ready after preparing, served after ready or served.
KitchenStatus nextKitchenStatus(KitchenStatus status);

// A ticket that tells the kitchen to stop or take something off, whatever its stage.
inline constexpr QRgb kKitchenCancelledColor = 0xFF9C27B0;

}  // namespace morvado

/*
 * Keeps the storage word, label and colour of each kitchen stage in one table and answers lookups
 * from it in both directions. A stage finds its row by its enum value, a word by a scan over the
 * rows. The two word lookups differ on an unknown word: stored text falls back to new, a named
 * stage gives none.
 */
#include "features/kitchen/data/kitchen_status.h"

#include <array>

namespace morvado {

namespace {

struct KitchenStatusInfo {
  KitchenStatus status;
  const char* storage;
  const char* label;
  QRgb color;
};

// The rows must stand in the order of the enum, because infoOf uses its value as the index: ready
// is 2 and takes the third row. Changing a storage word would make tickets stored with the old one
// read as new.
constexpr std::array<KitchenStatusInfo, 4> kKitchenStatuses{{
    {KitchenStatus::newTicket, "new", "New", 0xFFE53E3E},
    {KitchenStatus::preparing, "preparing", "Preparing", 0xFFED8936},
    {KitchenStatus::ready, "ready", "Ready", 0xFF38A169},
    {KitchenStatus::served, "served", "Served", 0xFF9E9E9E},
}};

const KitchenStatusInfo& infoOf(KitchenStatus status) { return kKitchenStatuses[static_cast<std::size_t>(status)]; }

}  // namespace

QString kitchenStatusStorage(KitchenStatus status) { return QString::fromLatin1(infoOf(status).storage); }

QString kitchenStatusLabel(KitchenStatus status) { return QString::fromLatin1(infoOf(status).label); }

QRgb kitchenStatusColor(KitchenStatus status) { return infoOf(status).color; }

KitchenStatus kitchenStatusFromStorage(const std::optional<QString>& stored) {
  for (const KitchenStatusInfo& info : kKitchenStatuses) {
    // A ticket without a stored stage equals none of the words, so it also ends up as new.
    if (stored == QString::fromLatin1(info.storage)) return info.status;
  }
  return KitchenStatus::newTicket;
}

std::optional<KitchenStatus> kitchenStatusNamed(const QString& word) {
  for (const KitchenStatusInfo& info : kKitchenStatuses) {
    if (word == QLatin1String(info.storage)) return info.status;
  }
  return std::nullopt;
}

KitchenStatus nextKitchenStatus(KitchenStatus status) {
  switch (status) {
    case KitchenStatus::newTicket:
      return KitchenStatus::preparing;
    case KitchenStatus::preparing:
      return KitchenStatus::ready;
    case KitchenStatus::ready:
    case KitchenStatus::served:
      return KitchenStatus::served;
  }
  return KitchenStatus::served;
}

}  // namespace morvado

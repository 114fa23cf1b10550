/*
 * One table serves both directions between a kind and its storage text, so writing and reading
 * cannot drift apart.
 */
#include "features/notifications/data/notification_kind.h"

#include "features/settings/data/stored_enum_names.h"

namespace morvado {

namespace {

// Stored rows hold these texts: after changing one, old rows would read as info. A new kind needs
// an entry and a higher count.
constexpr EnumNames<NotificationKind, 4> kKindTexts{{
    {NotificationKind::lowStock, "low_stock"},
    {NotificationKind::outOfStock, "out_of_stock"},
    {NotificationKind::update, "update"},
    {NotificationKind::info, "info"},
}};

}  // namespace

QString notificationKindStorage(NotificationKind kind) { return nameOf(kind, kKindTexts); }

NotificationKind notificationKindFromStorage(const QString& text) {
  return valueNamed(text, kKindTexts, NotificationKind::info);
}

}  // namespace morvado

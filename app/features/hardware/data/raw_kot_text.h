// A kitchen order ticket as ESC/POS text, for the raw print mode: the title in
// large letters, the shop, the time it was printed, the caller's header lines
// (KOT number, table, order type, staff) in bold, and each item with its
// quantity; long names wrap at spaces onto indented lines.
//
//   QByteArray ticket = formatKot(autoCut, {"KOT #: 12", "Table: T4"}, {{"Masala Dosa", 2}}, 80, profile,
//                                 "KITCHEN ORDER", clock.now());
#pragma once

#include "features/settings/data/shop_profile.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <vector>

namespace morvado {

struct KotLine {
  QString name;
  double qty = 0;
};

QByteArray formatKot(bool autoCut, const QStringList& headerLines, const std::vector<KotLine>& lines,
                     int paperWidthMm, const ShopProfile& profile, const QString& title, const QDateTime& printedAt);

// The pieces of a name on a ticket whose item column is `width` wide.
QStringList wrapKotItemName(const QString& name, int width);

}  // namespace morvado

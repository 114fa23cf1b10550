/*
 * Compares two printouts dot by dot and returns a sentence about the first mismatch, or an empty
 * string when there is none. Width and length are checked first. Then strayDot runs once in each
 * direction, because a single pass finds only the ink that the other picture lacks.
 */
#include "printing/ink_likeness.h"

#include <algorithm>
#include <cstdlib>

namespace morvado::testing {

namespace {

bool black(const QImage& image, int x, int y) {
  // Dots outside the picture count as white, so blackNear can probe past the edges and past the
  // last row of the shorter picture.
  return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 128;
}

bool blackNear(const QImage& image, int x, int y, int reach) {
  // Searches a square of side 2 * reach + 1: a reach of 1 looks at 9 dots, diagonals included.
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      if (black(image, x + dx, y + dy)) return true;
    }
  }
  return false;
}

// The first black dot of `from` with no black dot of `to` within `reach` dots.
QString strayDot(const QImage& from, const QImage& to, int reach, const char* which) {
  for (int y = 0; y < from.height(); ++y) {
    for (int x = 0; x < from.width(); ++x) {
      if (black(from, x, y) && !blackNear(to, x, y, reach)) {
        return QStringLiteral("a black dot of the %1 printout at %2,%3 has none of the other near it")
            .arg(QLatin1String(which))
            .arg(x)
            .arg(y);
      }
    }
  }
  return {};
}

}  // namespace

QString inkDifference(const QImage& printed, const QImage& expected, int reach) {
  if (printed.width() != expected.width()) {
    return QStringLiteral("%1 dots wide, not %2").arg(printed.width()).arg(expected.width());
  }
  if (std::abs(printed.height() - expected.height()) > reach) {
    return QStringLiteral("%1 rows long, not %2").arg(printed.height()).arg(expected.height());
  }
  if (QString stray = strayDot(printed, expected, reach, "sent"); !stray.isEmpty()) return stray;
  return strayDot(expected, printed, reach, "expected");
}

}  // namespace morvado::testing

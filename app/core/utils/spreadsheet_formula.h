// Whether a spreadsheet opening a CSV file would run a cell as a formula: one
// that starts with "=", "+", "-" or "@", or with a TAB or CR before them (which
// spreadsheets drop). Writers put a "'" before such a cell.
#pragma once

#include <QChar>

namespace morvado {

inline bool opensLikeFormula(QChar first) {
  return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
}

}  // namespace morvado

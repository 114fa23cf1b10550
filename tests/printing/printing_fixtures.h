// The printing fixtures' files, by name (tests/fixtures/).
#pragma once

#include <QString>

namespace morvado::testing {

inline QString fixture(const char* name) { return QStringLiteral(PRINTING_FIXTURES "/") + QString::fromLatin1(name); }

}  // namespace morvado::testing

// A register database as an earlier schema version left it, with sample rows,
// written by dbprobe as a person would (`dbprobe make-fixture`).
//
//   ASSERT_EQ(writeEarlierSchemaFile(9, file), QString());   // empty, or dbprobe's complaint
#pragma once

#include <QString>

namespace morvado::testing {

QString writeEarlierSchemaFile(int version, const QString& file);

}  // namespace morvado::testing

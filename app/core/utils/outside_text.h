// Texts that came from outside (a service's answer, a manifest) made fit to
// keep and show: control characters (NUL, ESC, CR, ...), the bidirectional
// embeddings, overrides, isolates and marks (U+202A to U+202E, U+2066 to
// U+2069, LRM, RLM, ALM), which can turn what a person reads around, and the
// characters that draw nothing (zero-width space, word joiner, byte-order
// mark) are taken out, while ZWJ and ZWNJ, which Indian scripts shape with,
// stay; a line break becomes a space, or stays as one LF where the text keeps
// its lines; the result is trimmed and cut to `maxLength` characters, never
// inside a surrogate pair.
//
//   product.name = outsideText(fields.name, kItemNameLength);
//   state.notes = outsideText(manifestNotes, kMaxNotesLength, OutsideLines::kept);
#pragma once

#include <QString>
#include <QStringView>

namespace morvado {

enum class OutsideLines { joined, kept };

QString outsideText(QStringView text, qsizetype maxLength, OutsideLines lines = OutsideLines::joined);

}  // namespace morvado

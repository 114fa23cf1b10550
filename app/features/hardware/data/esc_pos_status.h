// ESC/POS real-time status (DLE EOT n): asked after a ticket, answered by a
// printer as soon as it reads the question, so an answer says the printer has
// read what came before it and whether it can print (on line, paper in).
//
//   socket.write(escPosStatusRequest());
//   std::optional<EscPosStatus> status = readEscPosStatus(answerSoFar);   // none until both answers are in
#pragma once

#include <QByteArray>

#include <optional>

namespace morvado {

struct EscPosStatus {
  bool online = false;
  bool paper = false;

  bool canPrint() const { return online && paper; }
};

// DLE EOT 1 (the printer's state), then DLE EOT 4 (its paper roll).
QByteArray escPosStatusRequest();

// The two answers among what the printer sent back, in order; bytes that are
// no status answer are passed over.
std::optional<EscPosStatus> readEscPosStatus(const QByteArray& answer);

}  // namespace morvado

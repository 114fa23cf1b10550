/*
 * Asks both questions in one request and tells the answers apart by position alone, so the request
 * and the reader must keep the same order: printer state, then paper roll.
 */
#include "features/hardware/data/esc_pos_status.h"

#include <vector>

namespace morvado {

namespace {

constexpr char kDataLinkEscape = 0x10;
constexpr char kEndOfTransmission = 0x04;
constexpr char kPrinterState = 1;
constexpr char kPaperRoll = 4;

// Every status byte has bits 1 and 4 set and bits 0 and 7 clear.
constexpr unsigned char kFixedBits = 0x93;
constexpr unsigned char kFixedValue = 0x12;
constexpr unsigned char kOffline = 0x08;
constexpr unsigned char kPaperEnd = 0x60;

}  // namespace

QByteArray escPosStatusRequest() {
  const char request[] = {kDataLinkEscape, kEndOfTransmission, kPrinterState,
                          kDataLinkEscape, kEndOfTransmission, kPaperRoll};
  return QByteArray(request, sizeof request);
}

std::optional<EscPosStatus> readEscPosStatus(const QByteArray& answer) {
  std::vector<unsigned char> replies;
  for (const char byte : answer) {
    const auto value = static_cast<unsigned char>(byte);
    // 0x1A masked with 0x93 gives 0x12 and is kept; the letter A, 0x41, gives 0x01 and is skipped.
    if ((value & kFixedBits) == kFixedValue) replies.push_back(value);
    if (replies.size() == 2) break;
  }
  if (replies.size() < 2) return std::nullopt;
  // A first reply of 0x1A has bit 0x08 set and means offline; either bit of 0x60 in the second
  // means no paper.
  return EscPosStatus{.online = (replies[0] & kOffline) == 0, .paper = (replies[1] & kPaperEnd) == 0};
}

}  // namespace morvado

// Expected printer bytes written out by hand, command by command and line by
// line, and a readable report of where two byte streams first differ.
//
//   ExpectedBytes expected;
//   expected.cmd({0x1B, 0x40}).line("Anna's Kitchen");
//   EXPECT_BYTES_EQ(formatBill(job, std::nullopt), expected.bytes());
#pragma once

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace morvado::testing {

class ExpectedBytes {
 public:
  ExpectedBytes& cmd(std::initializer_list<int> bytes) {
    for (const int byte : bytes) bytes_ += static_cast<char>(byte);
    return *this;
  }
  ExpectedBytes& text(const char* latin1) {
    bytes_ += latin1;
    return *this;
  }
  ExpectedBytes& line(const char* latin1) { return text(latin1).text("\n"); }
  ExpectedBytes& rule(char character, int count) {
    bytes_ += QByteArray(count, character);
    return text("\n");
  }
  const QByteArray& bytes() const { return bytes_; }

 private:
  QByteArray bytes_;
};

// Shows printable bytes as themselves and the others as <1b>.
inline std::string readableBytes(const QByteArray& bytes) {
  std::string shown;
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    if (value == '\n') {
      shown += "<0a>\n";
    } else if (value >= 0x20 && value < 0x7F) {
      shown += byte;
    } else {
      shown += "<" + QByteArray(1, byte).toHex().toStdString() + ">";
    }
  }
  return shown;
}

inline ::testing::AssertionResult sameBytes(const QByteArray& actual, const QByteArray& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  qsizetype at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  const qsizetype from = std::max<qsizetype>(0, at - 40);
  return ::testing::AssertionFailure() << "first difference at byte " << at << " (sizes " << actual.size() << " and "
                                       << expected.size() << ")\n  actual:   ..."
                                       << readableBytes(actual.mid(from, 80)) << "\n  expected: ..."
                                       << readableBytes(expected.mid(from, 80));
}

}  // namespace morvado::testing

#define EXPECT_BYTES_EQ(actual, expected) EXPECT_TRUE(::morvado::testing::sameBytes((actual), (expected)))

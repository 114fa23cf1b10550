/*
 * Runs log calls with standard output captured and checks what reaches the console. Debug and info
 * messages print nothing, a warning prints a framed block, and an error adds the exception text
 * and a short stack trace.
 */
#include "core/logging/app_log.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

namespace morvado {
namespace {

// The capture ends only in the last call, so the logging passed in must not throw, and captures
// must not be nested.
std::string captured(const std::function<void()>& logging) {
  ::testing::internal::CaptureStdout();
  logging();
  return ::testing::internal::GetCapturedStdout();
}

int countFrames(const std::string& output) {
  // Matches the start of a stack frame line, such as "│ #0 ".
  const std::regex frame("│ #[0-9]+ ");
  return static_cast<int>(std::distance(std::sregex_iterator(output.begin(), output.end(), frame), std::sregex_iterator()));
}

TEST(AppLog, DebugAndInfoPrintNothing) {
  EXPECT_EQ(captured([] { AppLog::d("cart recalculated"); }), "");
  EXPECT_EQ(captured([] { AppLog::i("[Bootstrap] Seeding skipped"); }), "");
}

TEST(AppLog, WarningAloneIsAFramedBlockWithoutFrames) {
  const std::string output = captured([] { AppLog::w("[Update] Manifest unreadable"); });
  EXPECT_NE(output.find("┌"), std::string::npos);
  EXPECT_NE(output.find("│ [Update] Manifest unreadable"), std::string::npos);
  EXPECT_NE(output.find("└"), std::string::npos);
  EXPECT_TRUE(std::regex_search(output, std::regex("│ [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} \\(\\+")));
  EXPECT_EQ(countFrames(output), 0);
  // Every line of the block is 120 characters wide at most.
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // Colour codes take up no width, so they are removed first. Counting in a QString makes each
    // box-drawing character one, where UTF-8 would count three bytes.
    const QString text = QString::fromStdString(line).remove(QRegularExpression("\x1b\\[[0-9;]*m"));
    EXPECT_LE(text.size(), 120);
  }
}

TEST(AppLog, ErrorPrintsTheErrorAndAtMostFiveFrames) {
  const std::string output = captured([] {
    try {
      throw std::runtime_error("database is locked");
    } catch (...) {
      // Must be called within the handler, as current_exception() returns null once it has been
      // left.
      AppLog::e("Checkout error", std::current_exception(), StackTrace::current());
    }
  });
  EXPECT_NE(output.find("│ database is locked"), std::string::npos);
  EXPECT_NE(output.find("│ Checkout error"), std::string::npos);
  // At least one frame shows that the trace was printed at all; the upper bound holds however deep
  // the call stack is.
  EXPECT_GE(countFrames(output), 1);
  EXPECT_LE(countFrames(output), 5);
}

TEST(AppLog, ErrorWithoutAnErrorObjectPrintsTheMessageOnly) {
  const std::string output = captured([] { AppLog::e("Error printing bill", std::exception_ptr()); });
  EXPECT_NE(output.find("│ Error printing bill"), std::string::npos);
  // A null exception pointer must leave no trace in the block, not even the word "null".
  EXPECT_EQ(output.find("null"), std::string::npos);
}

}  // namespace
}  // namespace morvado

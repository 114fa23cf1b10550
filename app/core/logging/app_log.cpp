/*
 * Writes log messages as framed, coloured blocks. AppLog's methods pass through log(), which drops
 * low levels, lets the shared Logger build the lines and hands them to printLines(). LogError and
 * StackTrace turn errors and call stacks into plain text beforehand, so formatting works on
 * strings alone. The process shares one Logger, whose clock gives the elapsed time, and one output
 * stream, which toStandardError() can switch.
 */
#include "core/logging/app_log.h"

#include "core/logging/error_text.h"

#include <QElapsedTimer>
#include <QTime>

#include <atomic>
#include <cstdio>
#include <execinfo.h>

namespace morvado {

namespace {

enum class Level { Debug, Info, Warning, Error };

constexpr int kLineLength = 120;
constexpr int kErrorFrameCount = 5;
constexpr int kMaxCapturedFrames = 32;

// The delivered register lets warnings and errors through only.
bool passesFilter(Level level) { return level >= Level::Warning; }

const char* colourOf(Level level) {
  switch (level) {
    case Level::Debug: return "\x1b[38;5;244m";
    case Level::Info: return "\x1b[38;5;12m";
    case Level::Warning: return "\x1b[38;5;208m";
    case Level::Error: return "\x1b[38;5;196m";
  }
  return "";
}

// The corner takes one column, so the fill covers the other 119 and the border is 120 wide.
QString border(const QString& corner, const QString& fill) { return corner + fill.repeated(kLineLength - 1); }

// Hours are not wrapped at 24, while the smaller units are padded: 3725042 ms gives "1:02:05.042".
QString elapsedText(qint64 millis) {
  const qint64 hours = millis / 3'600'000;
  const qint64 minutes = millis / 60'000 % 60;
  const qint64 seconds = millis / 1000 % 60;
  return QStringLiteral("%1:%2:%3.%4")
      .arg(hours)
      .arg(minutes, 2, 10, QLatin1Char('0'))
      .arg(seconds, 2, 10, QLatin1Char('0'))
      .arg(millis % 1000, 3, 10, QLatin1Char('0'));
}

// The one logger of the process; created at first use so its clock starts then.
struct Logger {
  QElapsedTimer sinceStart;
  Logger() { sinceStart.start(); }

  QStringList format(const QString& message, const LogError& error, const StackTrace& trace) const {
    const QString top = border(QStringLiteral("┌"), QStringLiteral("─"));
    const QString middle = border(QStringLiteral("├"), QStringLiteral("┄"));
    const QString bottom = border(QStringLiteral("└"), QStringLiteral("─"));
    const QString side = QStringLiteral("│ ");

    QStringList lines{top};
    // The error and its frames stand above the time and the message. A trace passed without an
    // error is not printed.
    if (error.present()) {
      for (const QString& line : error.text().split(QLatin1Char('\n'))) lines << side + line;
      lines << middle;
      const QStringList& frames = trace.frames();
      // Prints at most five frames, though current() may have captured up to 31.
      for (int i = 0; i < frames.size() && i < kErrorFrameCount; ++i) {
        lines << side + QStringLiteral("#%1   ").arg(i) + frames[i];
      }
      if (!frames.isEmpty()) lines << middle;
    }
    lines << side + QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral(" (+") +
                 elapsedText(sinceStart.elapsed()) + QLatin1Char(')');
    lines << middle;
    for (const QString& line : message.split(QLatin1Char('\n'))) lines << side + line;
    lines << bottom;
    return lines;
  }
};

Logger& logger() {
  static Logger instance;
  return instance;
}

std::atomic<std::FILE*> output{nullptr};  // none: standard output

void printLines(Level level, const QStringList& lines) {
  std::FILE* to = output.load() != nullptr ? output.load() : stdout;
  const char* colour = colourOf(level);
  for (const QString& line : lines) {
    // The colour is set and reset on every line, so none leaks into later output. The text is
    // passed as an argument, which keeps a percent sign in a message from being read as a format.
    std::fprintf(to, "%s%s\x1b[0m\n", colour, line.toUtf8().constData());
  }
  std::fflush(to);
}

void log(Level level, const QString& message, const LogError& error, const StackTrace& trace) noexcept {
  // Tested before any formatting, so a dropped message costs no string work and doesn't start the
  // logger's clock.
  if (!passesFilter(level)) return;
  // The function is noexcept: an exception leaving it would end the program, so a failure while
  // formatting or printing is caught here.
  try {
    printLines(level, logger().format(message, error, trace));
  } catch (const std::exception& failure) {
    std::fprintf(stdout, "Log output failed: %s\n", failure.what());
  } catch (...) {
    std::fputs("Log output failed\n", stdout);
  }
}

}  // namespace

StackTrace StackTrace::current() {
  void* addresses[kMaxCapturedFrames];
  const int count = backtrace(addresses, kMaxCapturedFrames);
  StackTrace trace;
  char** symbols = backtrace_symbols(addresses, count);
  // Without memory for the symbols the trace stays empty, and format() then leaves out the frame
  // section.
  if (symbols == nullptr) return trace;
  for (int i = 1; i < count; ++i) trace.frames_ << QString::fromLocal8Bit(symbols[i]);  // skips this function
  // backtrace_symbols() allocates the array and its strings as one block, so this single free
  // releases both.
  std::free(symbols);
  return trace;
}

// A null pointer makes an absent error and never reaches errorText(), which would rethrow it.
LogError::LogError(std::exception_ptr error) : present_(error != nullptr), text_(error ? errorText(error) : QString()) {}

LogError::LogError(const std::exception& error) : present_(true), text_(QString::fromUtf8(error.what())) {}

void AppLog::d(const QString& message) { log(Level::Debug, message, {}, {}); }
void AppLog::i(const QString& message) { log(Level::Info, message, {}, {}); }
void AppLog::w(const QString& message, const LogError& error, const StackTrace& trace) {
  log(Level::Warning, message, error, trace);
}
void AppLog::e(const QString& message, const LogError& error, const StackTrace& trace) {
  log(Level::Error, message, error, trace);
}

// Affects blocks printed from now on; printLines() reads the stream anew for each block.
void AppLog::toStandardError() { output = stderr; }

}  // namespace morvado

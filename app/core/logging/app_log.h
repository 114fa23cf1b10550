// AppLog: the app's one log. Lines go to standard output as one framed block
// per message; the register as delivered prints warnings and errors only, so
// d() and i() cost one level test.
//
//   AppLog::w(QStringLiteral("[Bootstrap] Sample pictures timed out"));
//   catch (...) { AppLog::e(QStringLiteral("Checkout error"), std::current_exception(), StackTrace::current()); }
//
// Messages are short English sentences; start-up, analytics and update code
// begins them with its bracketed area ("[Bootstrap] "). Pass the caught error
// and its trace as arguments, never formatted into the message.
#pragma once

#include <QString>
#include <QStringList>

#include <exception>

namespace morvado {

// Up to a few frames of a call stack, captured where it is made.
class StackTrace {
 public:
  StackTrace() = default;
  static StackTrace current();
  const QStringList& frames() const { return frames_; }
  bool empty() const { return frames_.isEmpty(); }

 private:
  QStringList frames_;
};

// The error printed with a message: an exception, or a text describing one.
class LogError {
 public:
  LogError() = default;
  LogError(std::exception_ptr error);  // NOLINT: any caught error converts
  LogError(const std::exception& error);
  LogError(const QString& description) : present_(true), text_(description) {}
  LogError(const char* description) : LogError(QString::fromUtf8(description)) {}
  bool present() const { return present_; }
  const QString& text() const { return text_; }

 private:
  bool present_ = false;
  QString text_;
};

class AppLog {
 public:
  AppLog() = delete;

  static void d(const QString& message);
  static void i(const QString& message);
  static void w(const QString& message, const LogError& error = {}, const StackTrace& trace = {});
  static void e(const QString& message, const LogError& error, const StackTrace& trace = {});

  // For tools whose standard output is what they were asked for (the line
  // `posctl waiter-serve` starts with): the log goes to standard error instead.
  static void toStandardError();
};

}  // namespace morvado

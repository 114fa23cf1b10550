/*
 * Answers two GST questions without a database: whether a text is a valid GSTIN, and which
 * financial-year label a date has. The checks themselves belong to the domain functions; the code
 * here validates the argument count, words the answer and picks the exit status. An invalid GSTIN
 * is an answer, so it goes to standard output with a status of its own.
 */
#include "gst_commands.h"

#include "posctl_command.h"

#include "domain/gst_financial_year.h"
#include "domain/gst_identification_number.h"
#include "domain/gst_state_codes.h"

#include <QDate>
#include <QString>

#include <iostream>

namespace posctl {

namespace {

// Expects the GSTIN trimmed and in capitals, as the caller passes it, because parts of it are
// quoted by position.
std::string faultText(morvado::GstinFault fault, const QString& gstin) {
  switch (fault) {
    case morvado::GstinFault::none:
      break;
    case morvado::GstinFault::form:
      return "not 2 digits, 10 letters or digits, 1 letter or digit, Z and 1 letter or digit";
    case morvado::GstinFault::stateCode:
      return gstin.left(2).toStdString() + " is no state code";
    case morvado::GstinFault::checkCharacter:
      // The check character is worked out from the first 14 characters and compared with the
      // fifteenth, at index 14. This case therefore relies on a text that has passed the form
      // check.
      return "the check character is " +
             QString(morvado::gstinCheckCharacter(QStringView(gstin).left(14))).toStdString() + ", not " +
             QString(gstin[14]).toStdString();
  }
  return {};
}

}  // namespace

int runGstinCommand(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) {
    std::cerr << "posctl gstin: give one GSTIN\n";
    return kBadInput;
  }
  const QString text = QString::fromStdString(arguments.front());
  const morvado::GstinFault fault = morvado::gstinFault(text);
  if (fault != morvado::GstinFault::none) {
    std::cout << "invalid: " << faultText(fault, text.trimmed().toUpper()) << '\n';
    return kInvalidGstin;
  }
  const QString state = morvado::stateCodeFromGstin(text).value_or(QString());
  std::cout << "valid, state " << state.toStdString() << ' '
            << morvado::gstStateName(state).value_or(QString()).toStdString() << '\n';
  return kSucceeded;
}

int runFinancialYearCommand(const std::vector<std::string>& arguments) {
  // A wrong number of arguments gives a null date, which is invalid like "2024-02-30", so the one
  // test below covers both.
  const QDate date = arguments.size() == 1
                         ? QDate::fromString(QString::fromStdString(arguments.front()), QStringLiteral("yyyy-MM-dd"))
                         : QDate();
  if (!date.isValid()) {
    std::cerr << "posctl fy: give one date as YYYY-MM-DD\n";
    return kBadInput;
  }
  std::cout << morvado::financialYearLabel(date).toStdString() << '\n';
  return kSucceeded;
}

}  // namespace posctl

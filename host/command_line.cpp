/*
 * Splits the process command line with the Windows rules and converts each argument after the
 * program name to UTF-8. An argument that cannot be converted stays in the list as an empty
 * string, so positions do not shift.
 */
#include "command_line.h"

#include "win32_api.h"

#include <cwchar>

std::vector<std::string> GetCommandLineArguments() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr) return {};
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(Utf8FromUtf16(argv[i]));
  LocalFree(argv);
  return arguments;
}

std::string Utf8FromUtf16(const wchar_t* text) {
  if (text == nullptr) return {};
  // With length -1 the count includes the terminating null, so "abc" gives 4 and an empty text
  // gives 1.
  const int count = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
  if (count <= 1) return {};
  std::string result(static_cast<size_t>(count - 1), '\0');
  const int converted = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(std::wcslen(text)),
                                            result.data(), count - 1, nullptr, nullptr);
  if (converted == 0) return {};
  return result;
}

#pragma once

#include <string>
#include <vector>

// The process's command-line arguments without the program name, as UTF-8.
std::vector<std::string> GetCommandLineArguments();

// Null or text that is not valid UTF-16 gives an empty string.
std::string Utf8FromUtf16(const wchar_t* text);

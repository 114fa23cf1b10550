// The command line as Windows keeps it: one text with the arguments quoted,
// split again by CommandLineToArgvW with the same rules.
#include "command_line_source.h"
#include "win32_platform.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Function-local storage, so the text exists on first use. GetCommandLineW hands out a pointer
// into it, which a later setCommandLineFromArguments may invalidate.
std::wstring& commandLine() {
  static std::wstring text;
  return text;
}

// UTF-8 to code points; a byte that does not decode becomes a lone surrogate,
// so the argument is not valid text on the way back, as on Windows.
std::wstring decodeUtf8(const std::string& bytes) {
  std::wstring out;
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // The high bits of the lead byte give the sequence length; 0 marks a continuation byte or a
    // lead that UTF-8 does not have.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t point = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool valid = length > 0 && i + static_cast<size_t>(length) <= bytes.size();
    // Each continuation byte adds six bits. For C3 A9 the lead leaves 3, and (3 << 6) | 0x29 gives
    // 0xE9. The length check above keeps the reads inside the text.
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
      valid = (next >> 6) == 0x2;
      point = (point << 6) | (next & 0x3F);
    }
    // Smallest code point allowed for each length, indexed by length. It rejects overlong forms:
    // C0 80 decodes to 0, which is below 0x80. Surrogates and values above 0x10FFFF are refused as
    // well.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && point >= smallest[length] && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
    if (valid) {
      out.push_back(static_cast<wchar_t>(point));
      i += static_cast<size_t>(length);
    } else {
      // Only the lead byte is consumed, so decoding resumes at the very next byte. Byte FF becomes
      // 0xDCFF, which WideCharToMultiByte later refuses under WC_ERR_INVALID_CHARS.
      out.push_back(static_cast<wchar_t>(0xDC00 + lead));
      ++i;
    }
  }
  return out;
}

// Writes one argument so that split reads the same text back. Quotes are added only for an empty
// argument or one with a blank or a quote; without them an empty argument would vanish.
void appendQuoted(std::wstring& out, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
    out += argument;
    return;
  }
  out.push_back(L'"');
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only in front of a quote. There they are doubled and one more
    // escapes the quote, so one backslash and a quote become three backslashes and a quote. Before
    // any other character they are written as they are.
    if (c == L'"') out.append(backslashes * 2 + 1, L'\\');
    else out.append(backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  // Trailing backslashes now stand before the closing quote, so they are doubled; otherwise the
  // last one would escape it and the argument would run on into the next.
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
}

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Reads the text in one pass: first the program name, then arguments separated by blanks. The
// result has at least one entry, since the program name is added even when it is empty.
std::vector<std::wstring> split(const wchar_t* text) {
  std::vector<std::wstring> arguments;
  const wchar_t* p = text;
  // The program name: up to the next blank, or within quotes, with no escapes.
  std::wstring program;
  if (*p == L'"') {
    for (++p; *p != 0 && *p != L'"'; ++p) program.push_back(*p);
    if (*p == L'"') ++p;
  } else {
    for (; *p != 0 && !isBlank(*p); ++p) program.push_back(*p);
  }
  arguments.push_back(program);
  for (;;) {
    while (isBlank(*p)) ++p;
    if (*p == 0) break;
    std::wstring argument;
    bool quoted = false;
    // Quotes may open and close in the middle of an argument, and blanks end it only outside them.
    // A quote left open runs to the end of the text.
    while (*p != 0 && (quoted || !isBlank(*p))) {
      size_t backslashes = 0;
      while (*p == L'\\') {
        ++backslashes;
        ++p;
      }
      if (*p == L'"') {
        // Before a quote, each pair of backslashes stands for one. An odd one left over makes the
        // quote literal: three backslashes and a quote give one backslash and a quote.
        argument.append(backslashes / 2, L'\\');
        if (backslashes % 2 == 1) {
          argument.push_back(L'"');
        } else if (quoted && p[1] == L'"') {
          // Two quotes in a row inside a quoted part give one literal quote, and the quoted part
          // goes on. The extra step skips the second of them.
          argument.push_back(L'"');
          ++p;
        } else {
          quoted = !quoted;
        }
        ++p;
      } else {
        argument.append(backslashes, L'\\');
        // The run of backslashes may have ended at a blank or at the end of the text, so the
        // character is checked again before it is taken.
        if (*p != 0 && (quoted || !isBlank(*p))) argument.push_back(*p++);
      }
    }
    arguments.push_back(argument);
  }
  return arguments;
}

}  // namespace

// Has to run before the host asks for its command line; until then GetCommandLineW returns an
// empty text. argv[0] is kept as the program name.
void setCommandLineFromArguments(int argc, char** argv) {
  std::wstring text;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) text.push_back(L' ');
    appendQuoted(text, decodeUtf8(argv[i]));
  }
  commandLine() = text;
}

wchar_t* GetCommandLineW() { return commandLine().data(); }

// Returns null for a null input or when memory runs out, and leaves *argc unset then. The caller
// releases the result with a single LocalFree, and must not free the texts one by one.
wchar_t** CommandLineToArgvW(LPCWSTR text, int* argc) {
  if (text == nullptr || argc == nullptr) return nullptr;
  const std::vector<std::wstring> arguments = split(text);
  // One block: the pointer array, then the texts, freed with one LocalFree.
  size_t bytes = sizeof(wchar_t*) * (arguments.size() + 1);
  // With 8-byte pointers and 4-byte wchar_t, the arguments "a" and "bc" need 3 * 8 + (2 + 3) * 4 =
  // 44 bytes.
  for (const auto& argument : arguments) bytes += sizeof(wchar_t) * (argument.size() + 1);
  auto* block = static_cast<char*>(std::malloc(bytes));
  if (block == nullptr) return nullptr;
  auto** pointers = reinterpret_cast<wchar_t**>(block);
  // The texts start after the null entry that closes the pointer array. Putting the pointers first
  // keeps both parts aligned.
  auto* cursor = reinterpret_cast<wchar_t*>(block + sizeof(wchar_t*) * (arguments.size() + 1));
  for (size_t i = 0; i < arguments.size(); ++i) {
    pointers[i] = cursor;
    std::wmemcpy(cursor, arguments[i].c_str(), arguments[i].size() + 1);
    cursor += arguments[i].size() + 1;
  }
  pointers[arguments.size()] = nullptr;
  *argc = static_cast<int>(arguments.size());
  return pointers;
}

// Matches the malloc in CommandLineToArgvW; null is accepted, as free does nothing with it.
HLOCAL LocalFree(HLOCAL memory) {
  std::free(memory);
  return nullptr;
}

// Encodes into a temporary string first, so the same pass serves both measuring and writing. Only
// CP_UTF8 is handled, and 0 reports failure.
int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* text, int length, char* out, int outSize,
                        const char*, BOOL* usedDefault) {
  if (codePage != CP_UTF8 || text == nullptr) return 0;
  // A negative length takes the text up to and including its null, so the returned size counts the
  // null too. An explicit length adds none.
  const size_t count = length < 0 ? std::wcslen(text) + 1 : static_cast<size_t>(length);
  std::string utf8;
  for (size_t i = 0; i < count; ++i) {
    // wchar_t holds a whole code point here, so surrogates are not paired up: any surrogate is
    // invalid. Without the flag it is replaced by U+FFFD.
    auto point = static_cast<char32_t>(text[i]);
    if ((point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) {
      if ((flags & WC_ERR_INVALID_CHARS) != 0) return 0;
      point = 0xFFFD;
    }
    if (point < 0x80) {
      utf8.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
      utf8.push_back(static_cast<char>(0xC0 | (point >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
      // U+20AC becomes E2 82 AC: the top four bits go into the lead byte, then six bits into each
      // following byte.
      utf8.push_back(static_cast<char>(0xE0 | (point >> 12)));
      utf8.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
      utf8.push_back(static_cast<char>(0xF0 | (point >> 18)));
      utf8.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
      utf8.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
  }
  if (usedDefault != nullptr) *usedDefault = FALSE;
  // An output size of 0 only asks for the needed number of bytes, so out may be null in that case.
  if (outSize == 0) return static_cast<int>(utf8.size());
  // A buffer that is too small receives nothing rather than a cut-off text.
  if (out == nullptr || static_cast<size_t>(outSize) < utf8.size()) return 0;
  std::memcpy(out, utf8.data(), utf8.size());
  return static_cast<int>(utf8.size());
}

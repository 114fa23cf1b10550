/*
 * Checks an installer's Authenticode signature and starts it through the Windows shell. Both entry
 * points return an empty string on success and otherwise a clause for the caller to build into a
 * sentence. The check first asks WinVerifyTrust about the file, then compares the signer's name
 * with the expected publisher. Starting joins the quoted arguments into one parameter string and
 * does not wait for the process.
 */
#ifdef _WIN32

#include "core/services/update/win32/installer_win32.h"

#include <windows.h>

#include <shellapi.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

namespace morvado::win32 {

namespace {

std::wstring untrustedBecause(LONG status) {
  switch (status) {
    case TRUST_E_NOSIGNATURE:
    case TRUST_E_SUBJECT_FORM_UNKNOWN:
    case TRUST_E_PROVIDER_UNKNOWN:
      return L"it is not signed";
    case TRUST_E_BAD_DIGEST:
      return L"it was changed after it was signed";
    case CERT_E_UNTRUSTEDROOT:
    case CERT_E_CHAINING:
      return L"its signature does not lead to a root this PC trusts";
    case CERT_E_EXPIRED:
      return L"its certificate has expired";
    case CERT_E_REVOKED:
      return L"its certificate was revoked";
    case TRUST_E_EXPLICIT_DISTRUST:
      return L"its signer is distrusted on this PC";
    // Any other status is still a refusal, just without a specific reason.
    default:
      return L"Windows does not trust its signature";
  }
}

// The simple name of the certificate that signed the file (the leaf of the signer's chain).
std::wstring signerName(HANDLE state) {
  CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(state);
  if (provider == nullptr) return {};
  CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
  if (signer == nullptr) return {};
  CRYPT_PROVIDER_CERT* leaf = WTHelperGetProvCertFromChain(signer, 0);
  if (leaf == nullptr || leaf->pCert == nullptr) return {};
  wchar_t name[512];
  const DWORD length = CertGetNameStringW(leaf->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 512);
  // The length includes the terminating null, so 1 means no name was found.
  return length > 1 ? std::wstring(name, length - 1) : std::wstring();
}

// One argument of a command line, quoted so that the program reads it back as it is.
std::wstring quoted(const std::wstring& argument) {
  // An empty argument needs quotes too, or it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t ch : argument) {
    if (ch == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only before a quote: there each is doubled and one more escapes the
    // quote, so one backslash and a quote become three and a quote. Before other characters they
    // stay as counted.
    out.append(ch == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(ch);
  }
  // Doubled so that the closing quote is not escaped: a folder "C:\My Dir\" ends in two
  // backslashes and then the quote.
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

}  // namespace

std::wstring installerSignatureProblem(const std::wstring& file, const std::wstring& publisher) {
  WINTRUST_FILE_INFO fileInfo{};
  fileInfo.cbStruct = sizeof(fileInfo);
  fileInfo.pcwszFilePath = file.c_str();
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  WINTRUST_DATA trust{};
  trust.cbStruct = sizeof(trust);
  trust.dwUIChoice = WTD_UI_NONE;
  trust.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
  trust.dwUnionChoice = WTD_CHOICE_FILE;
  trust.pFile = &fileInfo;
  trust.dwStateAction = WTD_STATEACTION_VERIFY;
  const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &trust);
  std::wstring problem;
  if (status != ERROR_SUCCESS) {
    problem = untrustedBecause(status);
  } else {
    const std::wstring signer = signerName(trust.hWVTStateData);
    if (signer.empty()) {
      problem = L"its signer cannot be read";
    } else if (signer != publisher) {
      problem = L"it is signed by " + signer + L", not by " + publisher;
    }
  }
  // Frees what the verify call left in hWVTStateData, after failures too. The signer's name has to
  // be read before this, as the certificate data belongs to that state.
  trust.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &trust);
  return problem;
}

std::wstring startDetachedProcess(const std::wstring& file, const std::vector<std::wstring>& arguments) {
  std::wstring parameters;
  for (const std::wstring& argument : arguments) {
    if (!parameters.empty()) parameters.push_back(L' ');
    parameters += quoted(argument);
  }
  // The shell, not CreateProcess: an installer that asks for administrator rights gets Windows' prompt.
  SHELLEXECUTEINFOW start{};
  start.cbSize = sizeof(start);
  // NOASYNC makes the call finish its work before returning, for a calling thread that may end
  // soon or has no message loop; NO_UI keeps Windows from showing its own error box.
  start.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  start.lpVerb = L"open";
  start.lpFile = file.c_str();
  start.lpParameters = parameters.c_str();
  start.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&start)) {
    const DWORD error = GetLastError();
    return error == ERROR_CANCELLED ? L"the request for administrator rights was declined"
                                    : L"Windows could not start it (error " + std::to_wstring(error) + L")";
  }
  // The shell may succeed without giving a process handle. Closing it does not end the installer.
  if (start.hProcess != nullptr) CloseHandle(start.hProcess);
  return {};
}

}  // namespace morvado::win32

#endif

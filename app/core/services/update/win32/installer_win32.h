// The Windows calls behind an update, without Qt, so the Windows cross build
// compiles and runs them as they are (tools/installer_gate under Wine):
// WinVerifyTrust for the Authenticode signature and its chain, the signer's
// name from the signature, and CreateProcessW for the installer.
#pragma once

#ifdef _WIN32

#include <string>
#include <vector>

namespace morvado::win32 {

// Why `file` is not a trusted installer of `publisher`; empty when it is.
std::wstring installerSignatureProblem(const std::wstring& file, const std::wstring& publisher);

// Starts `file` with `arguments` as a process of its own, not waited for; why it
// could not be started, or empty.
std::wstring startDetachedProcess(const std::wstring& file, const std::vector<std::wstring>& arguments);

}  // namespace morvado::win32

#endif

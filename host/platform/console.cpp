// Consoles: a process always has its parent's standard streams here; the
// controlling terminal stands for a console of its own.
#include "win32_platform.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr const char* kConsoleName = "CONOUT$";
constexpr const char* kTerminal = "/dev/tty";

bool isOpen(int descriptor) { return fcntl(descriptor, F_GETFD) != -1; }

}  // namespace

// The process id is ignored: one open descriptor, stdout or stderr, counts as having a console.
BOOL AttachConsole(DWORD) { return isOpen(1) || isOpen(2) ? TRUE : FALSE; }

BOOL AllocConsole() {
  // Only probes that the terminal can be opened; freopen_s opens it again for the streams.
  // O_NOCTTY keeps the probe from making it the controlling terminal.
  const int terminal = open(kTerminal, O_WRONLY | O_NOCTTY);
  if (terminal < 0) return FALSE;
  close(terminal);
  return TRUE;
}

BOOL IsDebuggerPresent() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The number after the ten characters of "TracerPid:" is the tracing process, or 0 for none;
    // stoi skips the tab between them.
    if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10)) != 0 ? TRUE : FALSE;
  }
  return FALSE;
}

int freopen_s(FILE** reopened, const char* path, const char* mode, FILE* stream) {
  if (reopened == nullptr || path == nullptr) return EINVAL;
  // Only the exact console name is redirected to the terminal; other paths are opened as given.
  const char* target = std::strcmp(path, kConsoleName) == 0 ? kTerminal : path;
  *reopened = std::freopen(target, mode, stream);
  return *reopened != nullptr ? 0 : errno;
}

/*
 * Gives the process a console and reopens stdout and stderr on it; without a new console the
 * streams stay untouched.
 */
#include "console.h"

#include "vitrail/vitrail_desktop.h"
#include "win32_api.h"

#include <cstdio>
#include <iostream>

void CreateAndAttachConsole() {
  if (!AllocConsole()) return;
  FILE* reopened = nullptr;
  if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
  if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
  std::ios::sync_with_stdio();
  VitrailDesktopResyncOutputStreams();
}

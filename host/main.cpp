// The host program: opens the main window with the engine's view and runs
// the message loop until the window is closed.
#include "command_line.h"
#include "console.h"
#include "vitrail_project.h"
#include "vitrail_window.h"
#include "win32_api.h"

#include <cstdlib>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) CreateAndAttachConsole();
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  VitrailProject project(L"data");
  project.set_entry_point_arguments(GetCommandLineArguments());

  VitrailWindow window(project);
  const Win32Window::Point origin(10, 10);
  const Win32Window::Size size(1200, 700);
  if (!window.Create(L"Morvado", origin, size)) return EXIT_FAILURE;
  window.SetQuitOnClose(true);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  CoUninitialize();
  return EXIT_SUCCESS;
}

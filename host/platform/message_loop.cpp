/*
 * Provides the host's message loop on top of Qt's. PostQuitMessage queues a message, GetMessageW
 * takes it out, waiting in a QEventLoop while the queue is empty, and DispatchMessageW passes it
 * to the target window's procedure.
 */
#include "message_loop.h"

#include "platform_window.h"

#include <QEventLoop>

#include <deque>

namespace {

struct PostedMessages {
  std::deque<MSG> queue;
  QEventLoop* waiting = nullptr;
  // Tells a loop ended by post() from one that Qt ended itself; both make exec() return.
  bool woken = false;
  std::optional<int> exitRequest;

  // Queues before waking the loop, so GetMessageW finds the message when exec() returns. With
  // nobody waiting, the next call takes it without running a loop.
  void post(const MSG& message) {
    queue.push_back(message);
    if (waiting != nullptr) {
      woken = true;
      waiting->quit();
    }
  }
};

PostedMessages& posted() {
  static PostedMessages messages;
  return messages;
}

}  // namespace

std::optional<int> applicationExitRequest() { return posted().exitRequest; }

BOOL GetMessageW(MSG* message, HWND, UINT, UINT) {
  PostedMessages& messages = posted();
  while (messages.queue.empty()) {
    QEventLoop loop;
    messages.waiting = &loop;
    messages.woken = false;
    const int code = loop.exec();
    messages.waiting = nullptr;
    if (!messages.woken) {
      // Qt was told to end the application: the loop ends as after WM_QUIT, with Qt's code kept.
      messages.exitRequest = code;
      messages.queue.push_back(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(code), 0, 0, {0, 0}});
    }
  }
  *message = messages.queue.front();
  messages.queue.pop_front();
  // FALSE for WM_QUIT ends the host's while loop.
  return message->message != WM_QUIT ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG*) {
  // Qt turns key presses into text itself.
  return FALSE;
}

LRESULT DispatchMessageW(const MSG* message) {
  if (message == nullptr) return 0;
  PlatformWindow* window = PlatformWindow::from(message->hwnd);
  // A null handle or a window that is already gone gives 0 instead of a call.
  return window != nullptr ? window->send(message->message, message->wParam, message->lParam) : 0;
}

void PostQuitMessage(int exitCode) {
  posted().post(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0, 0, {0, 0}});
}

// The floor of bench/startup_bench.cpp: a bare Qt window of the register's
// size, built with the same compiler and without the app. It prints the
// monotonic clock when its first frame has been painted, then ends.
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {

class FirstPaint : public QWidget {
 public:
  bool painted = false;

 protected:
  bool event(QEvent* event) override {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Paint) painted = true;
    return handled;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  FirstPaint window;
  window.resize(1366, 768);
  window.show();
  while (!window.painted) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::printf("painted %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  std::fflush(stdout);
  _exit(0);
}

/*
 * Sends key events to a window and checks which runs of keys the scanner listener reports as a
 * code. The listener wraps a small page with a text field and shares the fake clock with the
 * tests, so the gap between two keys is whatever the clock was moved by. Accepted codes are
 * collected in scans by the callback. Each test first waits for the window to be shown, because
 * the keys are sent to its native window handle.
 */
#include "features/hardware/presentation/scanner_listener.h"
#include "support/fake_clock.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace morvado::testing {
namespace {

using namespace std::chrono_literals;

// Keys go to the window as the system delivers them; the fake clock stands for the gaps between them.
class ScannerListenerTest : public ::testing::Test {
 protected:
  ScannerListenerTest() {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(new QLabel(QStringLiteral("Billing")));
    field = new QLineEdit;
    layout->addWidget(field);
    listener = new ScannerListener(content, [this](const QString& code) { scans.append(code); }, clock);
    window.setLayout(new QVBoxLayout);
    window.layout()->addWidget(listener);
    window.show();
    window.activateWindow();
  }

  // The clock moves before the key goes down, so `after` is the gap in front of this key.
  // sendEvent returns only when the event has been handled, so scans can be checked right away.
  void press(int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             std::chrono::milliseconds after = 20ms) {
    clock->advance(after);
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(window.windowHandle(), &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(window.windowHandle(), &up);
  }

  // For digits only: '8' becomes Qt::Key_0 + 8, which is Qt::Key_8, whereas digitValue() is -1 for
  // a character that is no digit.
  void type(const QString& characters, std::chrono::milliseconds gap = 20ms) {
    for (const QChar character : characters) press(Qt::Key_0 + character.digitValue(), QString(character), Qt::NoModifier, gap);
  }

  void enter(std::chrono::milliseconds after = 20ms) { press(Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier, after); }

  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  QWidget window;
  // Plain pointers: the layouts give these widgets to their parents, which delete them.
  QLineEdit* field = nullptr;
  ScannerListener* listener = nullptr;
  QStringList scans;
};

// Thirteen digits 20 ms apart take 260 ms, more than the 150 ms that breaks a code elsewhere: the
// limit holds for each gap, not for the whole code.
TEST_F(ScannerListenerTest, AFastBurstEndingInEnterIsOneCode) {
  ASSERT_EVENTUALLY(window.windowHandle() != nullptr && window.isVisible());
  type("8901030865278");
  enter();
  EXPECT_EQ(scans, QStringList{"8901030865278"});
}

// The key after the pause is not lost but starts a new code: "890103" is dropped, and "0" with
// "865278" gives "0865278".
TEST_F(ScannerListenerTest, APauseOverTheGapDropsWhatCameBefore) {
  ASSERT_EVENTUALLY(window.windowHandle() != nullptr && window.isVisible());
  type("890103");
  press(Qt::Key_0, QStringLiteral("0"), Qt::NoModifier, 150ms);
  type("865278");
  enter();
  EXPECT_EQ(scans, QStringList{"0865278"});

  type("42");
  enter(150ms);
  // Only 20 ms after the late Enter, so a "42" left in the buffer would be reported now.
  enter();
  EXPECT_EQ(scans, QStringList{"0865278"}) << "a late Enter ends nothing, and the buffer is empty afterwards";
}

// Shift alone adds nothing and Ctrl+V is left out although it carries a text, yet neither breaks
// the run: "A" and "1" still join to "A1".
TEST_F(ScannerListenerTest, ShiftedCapitalsCountButShortcutsAndTypingIntoAFieldDoNot) {
  ASSERT_EVENTUALLY(window.windowHandle() != nullptr && window.isVisible());
  press(Qt::Key_Shift, QString());
  press(Qt::Key_A, QStringLiteral("A"), Qt::ShiftModifier);
  press(Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
  press(Qt::Key_1, QStringLiteral("1"));
  enter();
  EXPECT_EQ(scans, QStringList{"A1"});

  field->setFocus();
  ASSERT_EVENTUALLY(QApplication::focusWidget() == field);
  type("8901030865278");
  enter();
  EXPECT_EQ(scans, QStringList{"A1"});
  EXPECT_EQ(field->text(), "8901030865278") << "the field still gets every key";
}

}  // namespace
}  // namespace morvado::testing

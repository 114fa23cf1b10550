// The register as the owner gets it: the whole app in its window at a shop's
// screen size, on a fresh folder and a fake clock, past its first run. What a
// person does goes through the window: keys typed into the focused window, a
// scanner's burst at scanner speed on the fake clock, real wheel notches under
// the pointer.
//
//   RealWindow window({1366, 768});
//   window.go("/settings");
//   window.turnWheel(countryBox);
//   window.scan("8901234567890");
#pragma once

#include "app/app_root.h"
#include "core/database/generated/items_table.h"
#include "core/router/router.h"
#include "support/fake_clock.h"
#include "support/temp_app_folder.h"

#include <QByteArray>
#include <QSize>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class QWindow;

namespace morvado::testing {

// Retail, sample catalogue seeded, tour done.
inline constexpr char kPastFirstRun[] = R"({"business_type_v1": "retail", "onboarding_welcome_tour_completed": true})";

class RealWindow {
 public:
  explicit RealWindow(QSize size, const QByteArray& preferences = kPastFirstRun,
                      std::vector<ProviderOverride> overrides = {});
  ~RealWindow();

  AppRoot& root() { return *root_; }
  ProviderContainer& container() { return root_->container(); }
  Router& router();
  FakeClock& clock() { return *clock_; }
  const TempAppFolder& folder() const { return folder_; }
  // Whether the register's shell came up.
  bool ready() const { return ready_; }
  // A catalogue item with 50 in stock, in a category of its own, as stored.
  Item addItem(const QString& name, double price, const QString& sellUnit = QStringLiteral("NOS"),
               const QString& code = {});

  // Replaces the location and waits until its page is on screen.
  void go(const QString& location);
  void push(const QString& location);
  // The page the user sees: the top full-screen page, else the shell's page.
  QWidget* page() const;
  // The page, or the first widget on it, of that class.
  template <class W>
  W* pageAs() const {
    QWidget* shown = page();
    if (!shown) return nullptr;
    if (auto* itself = dynamic_cast<W*>(shown)) return itself;
    for (QWidget* child : shown->findChildren<QWidget*>()) {
      if (auto* found = dynamic_cast<W*>(child)) return found;
    }
    return nullptr;
  }

  // Where keys go, as on a desktop: the window that has the focus; none when no window has it (a key is then lost).
  QWindow* focusWindow() const;
  void typeKey(int key, Qt::KeyboardModifiers modifiers = {});
  // A person: 150 ms between keys, then Enter.
  void typeByHand(const QString& text);
  // A keyboard-wedge scanner: 10 ms between keys, then Enter.
  void scan(const QString& code);
  // Notches of a real wheel (120 each; down when negative) with the pointer held still over the widget's middle.
  void turnWheel(QWidget* over, int notches = -1);

 private:
  TempAppFolder folder_;
  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
  std::unique_ptr<AppRoot> root_;
  bool ready_ = false;
};

// "At1366x768": the name of a case run at one of several window sizes.
std::string windowSizeName(const ::testing::TestParamInfo<QSize>& info);

}  // namespace morvado::testing

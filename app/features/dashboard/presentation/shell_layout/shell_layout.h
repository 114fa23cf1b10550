// The frame around every page of the shell: a side rail on wide windows, a
// bottom bar with a More sheet on compact ones, the printer status bar and the
// light/dark switch. It keeps the highlighted entry in step with the location
// and hosts the welcome tour.
#pragma once

#include "core/onboarding/onboarding_notifier.h"
#include "core/onboarding/spotlight_tour.h"
#include "core/onboarding/spotlight_tour_overlay.h"
#include "core/providers/provider_container.h"
#include "core/router/router.h"
#include "core/router/shell_frame.h"
#include "core/widgets/widget_key.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <array>
#include <optional>
#include <vector>

namespace morvado {

class PrinterStatusBar;
class ShellNavButton;

// One key per navigation entry, for the tour to find the entry on screen.
struct OnboardingNavKeys {
  std::array<WidgetKey, 8> keys;  // by AppModuleId
  WidgetKey& forModule(AppModuleId id) { return keys.at(static_cast<size_t>(id)); }
};

class ShellLayout : public ShellFrame {
  Q_OBJECT

 public:
  static constexpr int kRailCollapsed = 72;
  static constexpr int kRailExtended = 200;
  static constexpr int kBottomBarHeight = 64;

  // The shell navigates through `router`, which builds it.
  ShellLayout(ProviderContainer& container, Router& router, const QString& path, QWidget* pageArea,
              QWidget* parent = nullptr);

  void setLocation(const QString& path) override;
  // What choosing navigation entry `index` does.
  void selectDestination(int index);
  void showMoreSheet();

  int selectedIndex() const { return selectedIndex_; }
  bool railExtended() const { return railExtended_; }
  bool compact() const { return compact_; }
  bool tourActive() const { return tourActive_; }
  int tourStepIndex() const { return tourStepIndex_; }
  const std::vector<SpotlightTourStep>& tourSteps() const { return tourSteps_; }
  SpotlightTourOverlay* tourOverlay() const { return overlay_; }
  OnboardingNavKeys& navKeys() { return navKeys_; }
  const std::vector<ShellNavButton*>& navButtons() const { return navButtons_; }
  PrinterStatusBar* printerStatusBar() const { return printerBar_; }

 signals:
  // Once, after the shell's first frame; the register's delayed checks count from here.
  void firstFrameShown();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void afterFirstFrame();
  void followWindowWidth();
  void updateSelectedIndex();
  void go(const QString& location);
  void rebuildNavigation();
  void buildRail();
  void buildBottomBar();
  void toggleRail();
  bool customersVisible() const;
  QString text(const char* key) const;

  void onOnboardingChanged(const OnboardingState& next);
  void maybeStartSpotlightTour();
  void startSpotlightTour();
  void skipOnboardingOnMobile();
  void scheduleSpotlightMeasure();
  void measureSpotlight();
  void spotlightNext();
  void endSpotlightTour(bool markCompleted);
  void showTourStep();
  WidgetKey* keyForTourTarget(const QString& targetId);

  ProviderContainer& container_;
  QPointer<Router> router_;
  QString location_;
  int selectedIndex_ = 0;
  bool railExtended_ = false;
  bool compact_ = false;
  bool firstShown_ = false;
  OnboardingNavKeys navKeys_;

  QWidget* pageArea_;
  QWidget* body_;
  QHBoxLayout* row_;
  QWidget* rail_ = nullptr;
  QWidget* bottomBar_ = nullptr;
  PrinterStatusBar* printerBar_;
  QVBoxLayout* column_;
  std::vector<ShellNavButton*> navButtons_;

  bool tourScheduled_ = false;
  bool tourActive_ = false;
  std::vector<SpotlightTourStep> tourSteps_;
  int tourStepIndex_ = 0;
  std::optional<QRect> tourTarget_;
  int measuringAttempts_ = 0;
  std::optional<OnboardingState> lastOnboarding_;
  SpotlightTourOverlay* overlay_;
};

}  // namespace morvado

// The welcome tour's content: one guide per module of the shell, and the steps
// the tour walks through (each names the control it highlights).
#pragma once

#include "core/widgets/widget_key.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace morvado {

enum class AppModuleId { dashboard, billing, inventory, reports, estimates, customers, settings, support };

QString appModuleName(AppModuleId id);

struct AppModuleGuide {
  AppModuleId id;
  QString route;
  QString title;
  QString subtitle;
  QString icon;  // the name of the module's rounded navigation icon
  QStringList bullets;
};

const std::vector<AppModuleGuide>& appModuleGuides();
std::vector<AppModuleGuide> guidesForTour(bool customersVisible);

struct SpotlightTourStep {
  AppModuleGuide guide;
  QString targetId;
  QString route;
  int navIndex = 0;
  std::optional<QString> title;
  std::optional<QString> body;
  bool isWelcome = false;

  QString shownTitle() const;
  QString shownBody() const;
};

std::vector<SpotlightTourStep> buildSpotlightTourSteps(bool customersVisible);

// The controls of other pages that the tour highlights.
class SpotlightTargets {
 public:
  SpotlightTargets() = delete;
  static WidgetKey& billingHeader();
  static WidgetKey& billingCheckoutButton();
  static WidgetKey& inventorySearchField();
  static WidgetKey& inventoryAddProductButton();
};

// Where the 320-pixel tooltip card goes beside a target, inside the window.
struct TooltipPosition {
  static constexpr int kCardWidth = 320;
  static constexpr int kCardHeight = 220;
  static QPoint compute(const QSize& window, const QRect& target);
};

}  // namespace morvado

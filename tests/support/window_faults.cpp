/*
 * Gathers the faults of a window as lines of text. The text checks run over the whole window
 * first; then a walk over the window and everything below it looks at elided labels, sideways
 * scrolling and the controls that are cut or out of reach. The walk skips widgets that are not
 * visible, so the window must be shown before the call.
 */
#include "support/window_faults.h"

#include "core/widgets/elided_label.h"
#include "support/clipped_texts.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QWidget>

#include <sstream>

namespace morvado::testing {

namespace {

// A control a person uses; the parts of a field, a drop-down, a tab bar or a
// scroll bar are checked with their owner.
bool isControl(const QWidget* widget) {
  // A scroll bar is a QAbstractSlider too and would pass the last test below, so it is ruled out
  // first.
  if (qobject_cast<const QScrollBar*>(widget) != nullptr) return false;
  const QWidget* parent = widget->parentWidget();
  if (parent != nullptr && (qobject_cast<const QLineEdit*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent) ||
                            qobject_cast<const QComboBox*>(parent) || qobject_cast<const QTabBar*>(parent))) {
    return false;
  }
  return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
         qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
         qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QAbstractScrollArea*>(widget);
}

QString sizeText(QSize size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

}  // namespace

std::vector<QString> windowFaults(const QWidget* window) {
  std::vector<QString> faults;
  for (const ClippedText& clipped : clippedTexts(window)) {
    std::ostringstream line;
    PrintTo(clipped, &line);
    faults.push_back(QString::fromStdString(line.str()));
  }
  for (const QString& text : strayMnemonics(window)) faults.push_back(QStringLiteral("a stray \"&\": ") + text);
  for (const QString& text : iconNamesShownAsText(window)) faults.push_back(QStringLiteral("an icon as its name: ") + text);

  // findChildren gives only what lies below the window, so the window itself is put in by hand.
  QList<const QWidget*> widgets{window};
  for (const QWidget* widget : window->findChildren<QWidget*>()) widgets << widget;
  // Within a slack of a pixel: a frame drawn at the very edge.
  constexpr int kSlack = 1;
  for (const QWidget* widget : widgets) {
    if (!widget->isVisible()) continue;
    const QString path = widgetPath(widget, window);
    // An elided label is no fault as long as its tool tip holds the full text.
    if (const auto* label = qobject_cast<const ElidedLabel*>(widget);
        label && label->isElided() && !label->toolTip().contains(label->fullText())) {
      faults.push_back(QStringLiteral("\"%1\" in %2 is cut to \"…\" and its tool tip does not hold it")
                           .arg(label->fullText(), path));
    }
    if (const auto* area = qobject_cast<const QScrollArea*>(widget);
        area && !scrollsSideways(area) && area->horizontalScrollBar()->isVisible()) {
      faults.push_back(path + QStringLiteral(" scrolls sideways"));
    }
    // The window is what its controls are measured against, so it is not measured itself.
    if (widget == window || !isControl(widget)) continue;
    const QRect shown = shownPart(widget);
    // Asked before the comparison of sizes, which would otherwise report such a control as cut to
    // nothing. With the slack, a control 200 wide passes at 199 shown and is reported at 198.
    if (shown.isEmpty()) {
      faults.push_back(path + QStringLiteral(" lies beyond its window, out of reach"));
    } else if (shown.width() < widget->width() - kSlack || shown.height() < widget->height() - kSlack) {
      faults.push_back(path + QStringLiteral(" is cut to ") + sizeText(shown.size()) + QStringLiteral(" of ") +
                       sizeText(widget->size()));
    }
  }
  return faults;
}

}  // namespace morvado::testing

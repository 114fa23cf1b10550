/*
 * Turns a ThemeData into a palette, a base font and one style sheet, and sets them on a widget
 * subtree or on the whole application. The sheet is a run of rules joined as text: small helpers
 * write colours, fonts and rule bodies, and themeStyleSheet() adds them in an order that matters
 * where two rules match equally well. Widgets are matched by class name or by dynamic properties
 * such as textStyle and buttonKind, so those strings must agree with what the widgets set.
 */
#include "core/widgets/apply_theme.h"

#include <QApplication>
#include <QFont>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace morvado {

namespace {

// Alpha is written from 0 to 255, which Qt style sheets accept, unlike web CSS with its fraction.
// Opaque white becomes rgba(255, 255, 255, 255).
QString css(const QColor& colour) {
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(colour.red())
      .arg(colour.green())
      .arg(colour.blue())
      .arg(colour.alpha());
}

// Family names are quoted because some contain spaces, and their order is the fallback order. The
// text ends in a semicolon, so callers can append further declarations directly.
QString fontCss(const TextStyleSpec& style) {
  QStringList quoted;
  for (const QString& family : style.families) quoted << QLatin1Char('"') + family + QLatin1Char('"');
  return QStringLiteral("font-family: %1; font-size: %2px; font-weight: %3; color: %4;")
      .arg(quoted.join(QStringLiteral(", ")))
      .arg(style.size)
      .arg(style.weight)
      .arg(css(style.color));
}

constexpr int kChipTextPixels = 14;

QString rule(const QString& selector, const QString& body) { return selector + QStringLiteral(" { ") + body + QStringLiteral(" }\n"); }

// For text that no rule of the sheet reaches. It is sized in pixels, so scaledFont() takes its
// pixel branch for it.
QFont baseFont(const ThemeData& theme) {
  const TextStyleSpec& body = theme.text(TextStyle::bodyMedium);
  QFont font;
  font.setFamilies(body.families);
  font.setPixelSize(body.size);
  return font;
}

}  // namespace

QPalette themePalette(const ThemeData& theme) {
  QPalette palette;
  palette.setColor(QPalette::Window, theme.background);
  palette.setColor(QPalette::WindowText, theme.onSurface);
  palette.setColor(QPalette::Base, theme.surface);
  palette.setColor(QPalette::AlternateBase, theme.background);
  palette.setColor(QPalette::Text, theme.onSurface);
  palette.setColor(QPalette::PlaceholderText, theme.inputHint);
  palette.setColor(QPalette::Button, theme.surface);
  palette.setColor(QPalette::ButtonText, theme.onSurface);
  palette.setColor(QPalette::BrightText, Qt::white);
  palette.setColor(QPalette::Highlight, theme.primary);
  palette.setColor(QPalette::HighlightedText, theme.onPrimary);
  palette.setColor(QPalette::Link, theme.primary);
  palette.setColor(QPalette::LinkVisited, theme.secondary);
  palette.setColor(QPalette::ToolTipBase, theme.snackBarBackground);
  palette.setColor(QPalette::ToolTipText, Qt::white);
  // lighter(120) raises the brightness by a fifth, which leaves the white surface of the light
  // look white; darker(150) divides it by 1.5.
  palette.setColor(QPalette::Light, theme.surface.lighter(120));
  palette.setColor(QPalette::Midlight, theme.surface);
  palette.setColor(QPalette::Mid, theme.onSurfaceVariant);
  palette.setColor(QPalette::Dark, theme.onSurfaceVariant.darker(150));
  palette.setColor(QPalette::Shadow, Qt::black);
  QColor disabledText = theme.onSurface;
  disabledText.setAlphaF(0.38f);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    // Must come after the calls above: setColor() without a group writes all groups, the disabled
    // one included, and would overwrite this.
    palette.setColor(QPalette::Disabled, role, disabledText);
  }
  return palette;
}

QString themeStyleSheet(const ThemeData& theme) {
  QString sheet;
  for (int i = 0; i < kTextStyleCount; ++i) {
    // The cast relies on the TextStyle values running from 0 without gaps up to kTextStyleCount.
    const auto style = static_cast<TextStyle>(i);
    sheet += rule(QStringLiteral("QLabel[textStyle=\"%1\"]").arg(textStyleName(style)), fontCss(theme.text(style)));
  }
  sheet += rule(QStringLiteral("QLabel[inputLabel=\"true\"]"), fontCss(theme.inputLabel));
  sheet += rule(QStringLiteral("QLineEdit"),
                fontCss(theme.text(TextStyle::bodyMedium)) +
                    QStringLiteral(" background: transparent; border: none; border-bottom: 1px solid %1;"
                                   " padding: 6px 2px;")
                        .arg(css(theme.onSurfaceVariant)));
  // Only the bottom border differs on focus; font, background and padding still come from the rule
  // above.
  sheet += rule(QStringLiteral("QLineEdit:focus"), QStringLiteral("border-bottom: 2px solid %1;").arg(css(theme.primary)));

  const QString buttonShape = QStringLiteral(" border-radius: %1px; padding: 10px 24px;").arg(theme.buttonRadius);
  // Each kind of button starts from a copy of buttonText and changes just the colour, so size,
  // weight and families stay shared.
  TextStyleSpec onPrimary = theme.buttonText;
  onPrimary.color = Qt::white;
  TextStyleSpec primaryText = theme.buttonText;
  primaryText.color = theme.primary;
  sheet += rule(QStringLiteral("QPushButton[buttonKind=\"elevated\"], QPushButton[buttonKind=\"filled\"]"),
                fontCss(onPrimary) + QStringLiteral(" background: %1; border: none;").arg(css(theme.primary)) +
                    buttonShape);
  sheet += rule(QStringLiteral("QPushButton[buttonKind=\"elevated\"]:pressed, QPushButton[buttonKind=\"filled\"]:pressed"),
                QStringLiteral("background: %1;").arg(css(theme.primary.darker(115))));
  sheet += rule(QStringLiteral("QPushButton[buttonKind=\"text\"]"),
                fontCss(primaryText) + QStringLiteral(" background: transparent; border: none;") + buttonShape);
  sheet += rule(QStringLiteral("QPushButton[buttonKind=\"outlined\"]"),
                fontCss(primaryText) +
                    QStringLiteral(" background: transparent; border: %1px solid %2;")
                        .arg(theme.outlinedBorderWidth)
                        .arg(css(theme.primary)) +
                    buttonShape);
  // Eight percent of the primary colour, for the kinds with a transparent background; the chips
  // use it too.
  QColor hover = theme.primary;
  hover.setAlphaF(0.08f);
  sheet += rule(QStringLiteral("QPushButton[buttonKind=\"text\"]:hover, QPushButton[buttonKind=\"outlined\"]:hover"),
                QStringLiteral("background: %1;").arg(css(hover)));
  // The choice that is on shows as on: filled with the primary colour.
  TextStyleSpec checkedText = theme.buttonText;
  checkedText.color = theme.onPrimary;
  // This selector is as specific as the hover one above, and in a tie the later rule wins. A
  // checked button under the mouse therefore stays filled; with the two swapped it would fade to
  // the hover tint.
  sheet += rule(QStringLiteral("QPushButton[buttonKind=\"outlined\"]:checked"),
                fontCss(checkedText) + QStringLiteral(" background: %1;").arg(css(theme.primary)));
  // A button that cannot be pressed looks so, in every kind.
  QColor disabledText = theme.onSurface;
  disabledText.setAlphaF(0.38f);
  QColor disabledFill = theme.onSurface;
  disabledFill.setAlphaF(0.12f);
  sheet += rule(QStringLiteral("QPushButton[buttonKind=\"elevated\"]:disabled, QPushButton[buttonKind=\"filled\"]:disabled"),
                QStringLiteral("background: %1; color: %2;").arg(css(disabledFill), css(disabledText)));
  // The border colour shows on the outlined kind only, as the text kind has no border.
  sheet += rule(QStringLiteral("QPushButton[buttonKind=\"text\"]:disabled, QPushButton[buttonKind=\"outlined\"]:disabled"),
                QStringLiteral("color: %1; border-color: %2;").arg(css(disabledText), css(disabledFill)));
  TextStyleSpec chipText = theme.buttonText;
  // Chips are smaller than the other buttons, 14 pixels against the 18 of buttonText.
  chipText.size = kChipTextPixels;
  chipText.color = theme.primary;
  sheet += rule(QStringLiteral("QPushButton[buttonKind=\"chip\"]"),
                fontCss(chipText) +
                    QStringLiteral(" background: transparent; border: 1px solid %1; border-radius: 15px; padding: 5px 12px;")
                        .arg(css(theme.primary)));
  sheet += rule(QStringLiteral("QPushButton[buttonKind=\"chip\"]:hover"), QStringLiteral("background: %1;").arg(css(hover)));
  // chipText is reused from here on, so the plain chip rule has to be written before this line.
  chipText.color = theme.onPrimary;
  sheet += rule(QStringLiteral("QPushButton[buttonKind=\"chip\"]:checked"),
                fontCss(chipText) + QStringLiteral(" background: %1;").arg(css(theme.primary)));

  // Style sheets write the :: of a namespace as --, because a colon starts a pseudo-state. The
  // name is compared with the class name in Qt's meta-object, so renaming the class or its
  // namespace means changing this text as well.
  sheet += rule(QStringLiteral("morvado--Card"),
                QStringLiteral("background: %1; border: 1px solid %2; border-radius: %3px;")
                    .arg(css(theme.cardColor), css(theme.cardBorder))
                    .arg(theme.cardRadius));
  // Equal minimum and maximum heights hold the line at one pixel whatever the layout offers.
  sheet += rule(QStringLiteral("morvado--Divider"),
                QStringLiteral("background: %1; border: none; min-height: 1px; max-height: 1px;").arg(css(theme.divider)));

  sheet += rule(QStringLiteral("QWidget[navigationRail=\"true\"]"), QStringLiteral("background: %1;").arg(css(theme.railBackground)));
  // Qt does not restyle a widget by itself when a property used in a selector changes, so a label
  // that switches between selected and unselected has to be polished again.
  sheet += rule(QStringLiteral("QLabel[railItem=\"selected\"]"), fontCss(theme.railLabelSelected));
  sheet += rule(QStringLiteral("QLabel[railItem=\"unselected\"]"), fontCss(theme.railLabelUnselected));

  // The space makes this a descendant selector: it reaches labels at any depth inside the bar
  // without a property on them.
  sheet += rule(QStringLiteral("morvado--SnackBar QLabel"), fontCss(theme.snackBarText));
  return sheet;
}

void applyTheme(const ThemeData& theme, QWidget* root) {
  const QPalette palette = themePalette(theme);
  const QString sheet = themeStyleSheet(theme);
  if (root != nullptr) {
    // The flag is set before the palette and the sheet, since those send change events at once,
    // and a widget that asks isDarkAt() while handling one must get the new look.
    root->setProperty(kThemeDarkProperty, theme.dark);
    root->setPalette(palette);
    root->setFont(baseFont(theme));
    root->setStyleSheet(sheet);
    return;
  }
  // Fusion draws from the palette on every platform, so both looks are ours.
  if (QApplication::style()->name() != QLatin1String("fusion")) QApplication::setStyle(QStringLiteral("Fusion"));
  // The same order as for a subtree, with the flag first. A subtree themed on its own keeps its
  // own flag, which isDarkAt() finds before this one.
  qApp->setProperty(kThemeDarkProperty, theme.dark);
  QApplication::setPalette(palette);
  QApplication::setFont(baseFont(theme));
  qApp->setStyleSheet(sheet);
}

}  // namespace morvado

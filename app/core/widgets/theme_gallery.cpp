/*
 * Shows the theme on one scrolling page: text styles on one side, and buttons, cards, inputs, a
 * navigation rail and snack bars on the other. rebuild() makes the whole page anew from the
 * current language, currency format and window width, then hands it to the scroll view. It runs
 * once at construction, again when the language or the currency format changes, and when a resize
 * crosses the compact limit. compact_ remembers which arrangement the present page has, and
 * components() reads it too.
 */
#include "core/widgets/theme_gallery.h"

#include "core/l10n/app_language_notifier.h"
#include "core/l10n/app_strings.h"
#include "core/l10n/currency_notifier.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/card.h"
#include "core/widgets/damped_scroll_view.h"
#include "core/widgets/responsive_layout.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/theme_roles.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvado {

namespace {

// Registered while static objects are made, so the name can be found without a call from
// elsewhere. A factory that takes only the container gives a shot with no settle task, and the
// gallery has no parent because the caller owns it.
const ShotRegistration kThemeGalleryShot{
    "theme-gallery", [](ProviderContainer& container) -> QWidget* { return new ThemeGallery(container); }};

constexpr double kPageStep = 160;

QLabel* styled(const QString& text, TextStyle style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  setTextStyle(label, style);
  return label;
}

// A plain widget does not fill its background by default, so the role alone would paint nothing.
// Returning the widget lets a new page be wrapped where it is made.
QWidget* pageSurface(QWidget* widget) {
  widget->setBackgroundRole(QPalette::Window);
  widget->setAutoFillBackground(true);
  return widget;
}

}  // namespace

// Keeps a reference to the container, which must therefore outlive the gallery. The scroll view is
// made before the listeners, since rebuild() puts its page there; the last call builds the first
// page without waiting for a change.
ThemeGallery::ThemeGallery(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), scroll_(new DampedScrollView(nullptr, kPageStep, nullptr, this)) {
  pageSurface(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll_);
  languageChanges_ = container_.listen(appLanguageProvider, [this](const AppLanguage&) { rebuild(); });
  currencyChanges_ = container_.listen(currencyFormatterProvider, [this](const CurrencyFormatter&) { rebuild(); });
  rebuild();
}

// Most resizes only stretch the present page; a rebuild is needed just when the window passes
// between compact and wide. rebuild() updates compact_, so further resizes on the same side do
// nothing here.
void ThemeGallery::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (ResponsiveLayout::isCompact(this) != compact_) rebuild();
}

// Nothing is carried over from the page before, so text typed into the sample fields is lost.
void ThemeGallery::rebuild() {
  const AppLanguage language = container_.read(appLanguageProvider);
  auto* page = pageSurface(new QWidget);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(24, 16, 24, 24);
  layout->setSpacing(12);

  const bool dark = AppTheme::isDarkAt(this);
  auto* header = new QHBoxLayout;
  header->setSpacing(16);
  header->addWidget(styled(QStringLiteral("Morvado"), TextStyle::titleLarge, page));
  header->addWidget(styled(language.label() + QStringLiteral(" · ") +
                               AppStrings::t(language, dark ? QStringLiteral("dark_mode") : QStringLiteral("light_mode")),
                           TextStyle::bodySmall, page),
                    1, Qt::AlignBottom);
  layout->addLayout(header);
  layout->addWidget(new Divider(page));

  // A narrow window stacks the two columns.
  compact_ = ResponsiveLayout::isCompact(this);
  auto* columns = new QBoxLayout(compact_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  columns->setSpacing(compact_ ? 20 : 32);
  // Side by side, the stretch factors share the width 5 to 6: of 1132 pixels, 32 are the gap and
  // the columns get 500 and 600, if their minimum widths allow it. Top alignment keeps the shorter
  // column from being centred.
  columns->addWidget(textStyles(), 5, Qt::AlignTop);
  // compact_ must already be set here, as components() picks its buttons per row from it.
  columns->addWidget(components(), 6, Qt::AlignTop);
  layout->addLayout(columns);
  layout->addStretch(1);
  scroll_->setWidget(page);
}

// Each row pairs a style's name, size and weight with a sample drawn in that style. The samples
// are app strings, so the styles are seen in the script of the chosen language. The column is
// returned without a parent and gets one when its layout joins the page.
QWidget* ThemeGallery::textStyles() {
  const AppLanguage language = container_.read(appLanguageProvider);
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  const std::vector<std::pair<TextStyle, QString>> samples{
      {TextStyle::displayLarge, money.format(12450.5, true)},
      {TextStyle::displayMedium, AppStrings::t(language, "todays_sales")},
      {TextStyle::displaySmall, AppStrings::t(language, "overview")},
      {TextStyle::headlineLarge, AppStrings::t(language, "dashboard")},
      {TextStyle::headlineMedium, AppStrings::t(language, "quick_actions")},
      {TextStyle::headlineSmall, AppStrings::t(language, "sec_currency")},
      {TextStyle::titleLarge, AppStrings::t(language, "settings")},
      {TextStyle::titleMedium, AppStrings::t(language, "sec_printer")},
      {TextStyle::titleSmall, AppStrings::t(language, "sec_kot")},
      {TextStyle::bodyLarge, AppStrings::t(language, "sec_kot_sub")},
      {TextStyle::bodyMedium, AppStrings::t(language, "sec_tables_sub")},
      {TextStyle::bodySmall, AppStrings::t(language, "app_language_hint")},
      {TextStyle::labelLarge, AppStrings::t(language, "kot_enable")},
      {TextStyle::labelMedium, AppStrings::t(language, "bill_number_daily")},
      {TextStyle::labelSmall, AppStrings::t(language, "currency_system_default")},
  };
  const ThemeData theme = AppTheme::themeFor(AppTheme::isDarkAt(this));
  auto* column = new QWidget;
  auto* layout = new QGridLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setHorizontalSpacing(16);
  layout->setVerticalSpacing(4);
  layout->setColumnStretch(1, 1);
  for (int row = 0; row < static_cast<int>(samples.size()); ++row) {
    const auto& [style, sample] = samples[row];
    const TextStyleSpec& spec = theme.text(style);
    layout->addWidget(styled(QStringLiteral("%1\n%2 / %3").arg(textStyleName(style)).arg(spec.size).arg(spec.weight),
                             TextStyle::labelMedium, column),
                      row, 0, Qt::AlignVCenter);
    layout->addWidget(styled(sample, style, column), row, 1, Qt::AlignVCenter);
  }
  return column;
}

QWidget* ThemeGallery::components() {
  const AppLanguage language = container_.read(appLanguageProvider);
  const CurrencyFormatter& money = container_.read(currencyFormatterProvider);
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);

  auto* buttons = new QGridLayout;
  const int buttonsPerRow = compact_ ? 2 : 4;
  const std::vector<std::pair<ButtonKind, QString>> buttonSamples{
      {ButtonKind::elevated, AppStrings::t(language, "new_bill")},
      {ButtonKind::filled, AppStrings::t(language, "send_kot")},
      {ButtonKind::outlined, AppStrings::t(language, "refresh")},
      {ButtonKind::text, AppStrings::t(language, "more")},
  };
  for (int i = 0; i < static_cast<int>(buttonSamples.size()); ++i) {
    auto* button = new QPushButton(buttonSamples[i].second, column);
    setButtonKind(button, buttonSamples[i].first);
    // Division gives the row and remainder the column: the fourth button (i = 3) lands in row 1,
    // column 1 when compact, and in row 0, column 3 when wide.
    buttons->addWidget(button, i / buttonsPerRow, i % buttonsPerRow);
  }
  // The empty column after the last button takes the spare width, so the buttons stay together on
  // the left at their own size.
  buttons->setColumnStretch(buttonsPerRow, 1);
  layout->addLayout(buttons);

  auto* tiles = new QGridLayout;
  tiles->setSpacing(12);
  const std::vector<std::pair<QString, QString>> tileSamples{
      {AppStrings::t(language, "todays_sales"), money.format(12450.5, true)},
      {AppStrings::t(language, "bills_today"), QStringLiteral("42")},
      {AppStrings::t(language, "avg_order"), money.format(296.44)},
      {AppStrings::t(language, "low_stock"), QStringLiteral("3")},
  };
  for (int i = 0; i < static_cast<int>(tileSamples.size()); ++i) {
    auto* tile = new Card(column);
    auto* tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(16, 14, 16, 14);
    tileLayout->addWidget(styled(tileSamples[i].first, TextStyle::bodySmall, tile));
    tileLayout->addWidget(styled(tileSamples[i].second, TextStyle::titleLarge, tile));
    // Two tiles to a row in both arrangements: the third (i = 2) starts row 1.
    tiles->addWidget(tile, i / 2, i % 2);
  }
  layout->addLayout(tiles);

  auto* searchLabel = new QLabel(AppStrings::t(language, "settings_search_hint"), column);
  setInputLabel(searchLabel);
  auto* search = new QLineEdit(column);
  search->setPlaceholderText(AppStrings::t(language, "settings_search_none"));
  auto* billLabel = new QLabel(AppStrings::t(language, "bill_number"), column);
  setInputLabel(billLabel);
  auto* bill = new QLineEdit(QStringLiteral("INV-0042"), column);
  // The list's order is the order down the page, so each label stands right above its field.
  for (QWidget* input : std::initializer_list<QWidget*>{searchLabel, search, billLabel, bill}) layout->addWidget(input);

  auto* rail = new QWidget(column);
  setNavigationRail(rail);
  auto* railLayout = new QHBoxLayout(rail);
  railLayout->setContentsMargins(16, 10, 16, 10);
  railLayout->setSpacing(24);
  for (const auto& [key, selected] : std::vector<std::pair<const char*, bool>>{
           {"home", true}, {"billing", false}, {"inventory", false}, {"reports", false}}) {
    auto* item = new QLabel(AppStrings::t(language, QString::fromLatin1(key)), rail);
    setNavigationRailItem(item, selected);
    railLayout->addWidget(item);
  }
  railLayout->addStretch(1);
  layout->addWidget(rail);

  layout->addWidget(new Divider(column));
  // These bars are ordinary rows of the column, and nothing here listens to closeRequested, so
  // their close buttons leave them in place. The invalid colour gives the first the theme's
  // background; the second shows a colour passed in.
  layout->addWidget(new SnackBar(AppStrings::t(language, "loading_dashboard"), QColor(), column));
  layout->addWidget(new SnackBar(QStringLiteral("Saved to /home/shop/Documents/items_20250101_0930.csv"),
                                 kSnackBarGreen, column));
  return column;
}

}  // namespace morvado

/*
 * Shows the settings hub: a header, a search field with its results, the category navigation and
 * the sections of the selected category. Nearly everything below the header is thrown away and
 * built again by rebuild, which runs when the category, language or theme changes or a resize
 * crosses a layout limit. The search field and its result area are the exception: they are moved
 * from the old body to the new one, so typed text survives. Clicks on navigation buttons and
 * results both end in selectCategory.
 */
#include "features/settings/presentation/settings_screen.h"

#include "core/l10n/app_language_notifier.h"
#include "core/utils/subscription.h"
#include "core/widgets/card.h"
#include "core/widgets/damped_scroll_view.h"
#include "core/widgets/material_icon.h"
#include "core/widgets/responsive_layout.h"
#include "core/widgets/shot_registry.h"
#include "core/widgets/theme_mode_notifier.h"
#include "core/widgets/theme_roles.h"
#include "features/settings/presentation/settings_catalog.h"
#include "features/settings/presentation/settings_logs_dialog.h"
#include "features/settings/presentation/settings_sections.h"
#include "core/widgets/settings_tiles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace morvado {

namespace {

QPushButton* navigationButton(const SettingsCategoryEntry& category, const QString& title, bool selected, QWidget* parent) {
  // "&" would mark a shortcut letter ("Receipts & printer").
  auto* button = new QPushButton(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")), parent);
  // Named by category number, not position, so backup is "category_6".
  button->setObjectName(QStringLiteral("category_") + QString::number(category.number));
  button->setCheckable(true);
  button->setChecked(selected);
  setButtonKind(button, selected ? ButtonKind::filled : ButtonKind::text);
  return button;
}

// `text` broken between words onto lines of at most `width` pixels.
QString brokenToWidth(const QString& text, const QFontMetrics& metrics, int width) {
  QStringList lines;
  QString line;
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    // A line is closed when the next word would overflow it. With a width of 100, words of 60, 50
    // and 30 and spaces of 5, the first stands alone because 115 is too wide, and the other two
    // share a line of 85. The empty-line test lets a word wider than the limit have its own line,
    // overflowing, instead of leaving a blank line before it.
    if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
      lines << line;
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.isEmpty()) lines << line;
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

SettingsScreen::SettingsScreen(ProviderContainer& container, std::optional<int> initialCategory, QWidget* parent)
    : QWidget(parent), container_(container), routeCategory_(initialCategory) {
  // An unknown number leaves the default selection in place, while routeCategory_ keeps the value
  // as it came.
  if (initialCategory && settingsCategoryNumbered(*initialCategory)) selected_ = *initialCategory;
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  auto* header = new Card(this);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(20, 14, 20, 14);
  auto* titles = new QVBoxLayout;
  auto* title = new QLabel(header);
  title->setObjectName(QStringLiteral("headerTitle"));
  setTextStyle(title, TextStyle::headlineSmall);
  headerSubtitle_ = new QLabel(header);
  setTextStyle(headerSubtitle_, TextStyle::bodyMedium);
  titles->addWidget(title);
  titles->addWidget(headerSubtitle_);
  headerRow->addLayout(titles, 1);
  auto* logs = new QPushButton(QStringLiteral("View Logs"), header);
  setButtonKind(logs, ButtonKind::outlined);
  headerRow->addWidget(logs);
  connect(logs, &QPushButton::clicked, this, [this] { spawn(showLogsDialog(container_, this)); });
  root->addWidget(header);

  search_ = new QLineEdit(this);
  search_->setClearButtonEnabled(true);
  results_ = new QWidget(this);
  resultsLayout_ = new QVBoxLayout(results_);
  resultsLayout_->setContentsMargins(0, 6, 0, 0);
  resultsLayout_->setSpacing(2);
  // Connected once, because the field outlives every rebuild. While a query is typed the results
  // take the navigation's place; blanks alone do not count as a query.
  connect(search_, &QLineEdit::textChanged, this, [this] {
    fillResults();
    if (navigation_) navigation_->setVisible(search_->text().trimmed().isEmpty());
  });

  // Needs the header labels, the search field and the result area, so it comes after they are
  // created. The listeners run it again because texts are fetched at build time and do not follow
  // a language change by themselves.
  rebuild();
  keepUntilDestroyed(this, container_.listen(appLanguageProvider, [this](AppLanguage) { rebuild(); }));
  keepUntilDestroyed(this, container_.listen(themeModeProvider, [this](bool) { rebuild(); }));
}

bool SettingsScreen::compactWindow() const { return ResponsiveLayout::isCompactWidth(window()->width()); }

void SettingsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool wide = window()->width() >= kWideFrom;
  // Compares the tour's presence on the built page with what the window's width now calls for.
  // Rebuilding just on a difference spares a new page at each step of a drag. For categories
  // without a tour both values are false, and the wide limit alone decides.
  const bool tourShown = sectionsShown().contains(settings_section::tour);
  const bool tourWanted = settingsSectionsShown(selected_, compactWindow()).contains(settings_section::tour);
  if (wide != wide_ || tourShown != tourWanted) rebuild();
}

void SettingsScreen::selectCategory(int number) {
  if (!settingsCategoryNumbered(number)) return;
  selected_ = number;
  // Cleared before the rebuild, so the new body starts with its navigation visible and no results.
  search_->clear();
  rebuild();
  if (scroll_) scroll_->verticalScrollBar()->setValue(0);
}

void SettingsScreen::setRouteCategory(std::optional<int> category) {
  // Compared with the last route value, not with the selection. If the route says 1, the user
  // picks 4 and the route says 1 again, the page stays on 4. No category is remembered too, so a 1
  // arriving after it counts as a change.
  const bool changed = category && category != routeCategory_;
  routeCategory_ = category;
  if (changed) selectCategory(*category);
}

void SettingsScreen::updateHeader() {
  const AppLanguage language = container_.read(appLanguageProvider);
  findChild<QLabel*>(QStringLiteral("headerTitle"))->setText(settingsText(language, QStringLiteral("settings")));
  headerSubtitle_->setText(settingsCategoryTitle(language, selected_) + QLatin1Char(' ') +
                           settingsText(language, QStringLiteral("settings_suffix")));
  search_->setPlaceholderText(settingsText(language, QStringLiteral("settings_search_hint")));
}

void SettingsScreen::rebuild() {
  // Set first, since buildNavigation reads it to choose between rail and chips, and resizeEvent
  // compares against it.
  wide_ = window()->width() >= kWideFrom;
  updateHeader();
  // Both must leave the old body before it is deleted, or they would be deleted along with it as
  // its children.
  search_->setParent(nullptr);
  results_->setParent(nullptr);
  // Later: the rail button or result that asked for this is still in its click.
  if (body_) {
    // Deletion waits for the event loop, so the old body is hidden and taken out of the layout
    // now; otherwise it would share the space with the new one.
    body_->hide();
    layout()->removeWidget(body_);
    body_->deleteLater();
  }
  body_ = new QWidget(this);
  layout()->addWidget(body_);
  navigation_ = nullptr;

  if (wide_) {
    auto* row = new QHBoxLayout(body_);
    row->setContentsMargins(0, 0, 0, 0);
    auto* sidebar = new QWidget(body_);
    sidebar->setFixedWidth(kSidebarWidth);
    auto* side = new QVBoxLayout(sidebar);
    side->setContentsMargins(kSidebarPadding, kSidebarPadding, kSidebarPadding, kSidebarPadding);
    // In the wide layout search and navigation sit outside the scroll view and stay in place while
    // the sections scroll.
    search_->setParent(sidebar);
    results_->setParent(sidebar);
    side->addWidget(search_);
    side->addWidget(results_);
    navigation_ = buildNavigation(sidebar);
    side->addWidget(navigation_);
    side->addStretch();
    row->addWidget(sidebar);
    auto* page = new QWidget;
    auto* centred = new QHBoxLayout(page);
    centred->setContentsMargins(24, 20, 24, 40);
    content_ = buildContent(page);
    content_->setMaximumWidth(kContentMaxWidth);
    // Centred, as wide as the pane up to its cap.
    centred->addStretch(1);
    // The stretch of 1000 against 1 on either side leaves the content nearly the whole row: of
    // 1002 free pixels it gets 1000. Once the maximum width is reached, the rest is split evenly
    // between the sides.
    centred->addWidget(content_, 1000, Qt::AlignTop);
    centred->addStretch(1);
    scroll_ = new DampedScrollView(page, 160, nullptr, body_);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    row->addWidget(scroll_, 1);
  } else {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(ResponsiveLayout::screenPadding(this));
    // In the narrow layout search and navigation belong to the scrolled page and move away with
    // it.
    search_->setParent(page);
    results_->setParent(page);
    column->addWidget(search_);
    column->addWidget(results_);
    navigation_ = buildNavigation(page);
    column->addWidget(navigation_);
    auto* card = new Card(page);
    auto* cardLayout = new QVBoxLayout(card);
    content_ = buildContent(card);
    cardLayout->addWidget(content_);
    column->addWidget(card);
    column->addSpacing(72);
    column->addStretch();
    auto* outer = new QVBoxLayout(body_);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new DampedScrollView(page, 160, nullptr, body_);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll_);
  }
  // Changing a widget's parent hides it, so the field has to be shown again. The result area gets
  // its visibility from fillResults.
  search_->show();
  // A rebuild for language, theme or size can happen in the middle of a search, so the new
  // navigation must start hidden if there is a query. The results are filled again to pick up the
  // current language.
  navigation_->setVisible(search_->text().trimmed().isEmpty());
  fillResults();
}

QWidget* SettingsScreen::buildNavigation(QWidget* parent) {
  const AppLanguage language = container_.read(appLanguageProvider);
  auto* navigation = new QWidget(parent);
  navigation->setObjectName(wide_ ? QStringLiteral("categoryRail") : QStringLiteral("categoryChips"));
  QBoxLayout* layout = wide_ ? static_cast<QBoxLayout*>(new QVBoxLayout(navigation)) : new QHBoxLayout(navigation);
  layout->setContentsMargins(0, 8, 0, 8);
  layout->setSpacing(4);
  for (const SettingsCategoryEntry& category : settingsCategories()) {
    auto* button = navigationButton(category, settingsText(language, category.titleKey), category.number == selected_, navigation);
    button->setIcon(QIcon());
    if (wide_) {
      button->setStyleSheet(QStringLiteral("text-align: left; padding: 10px 14px;"));
      // A long name (Tamil) takes two lines: the rail keeps its width, and the page beside it its room.
      button->ensurePolished();
      const QString title = settingsText(language, category.titleKey);
      // What the button adds around its text, found by subtraction: a hint of 180 with a text of
      // 150 leaves 30. That and the sidebar's padding on both sides come off the sidebar width to
      // give the room for words.
      const int around = button->sizeHint().width() - button->fontMetrics().horizontalAdvance(title);
      const int room = kSidebarWidth - 2 * kSidebarPadding - around;
      if (button->fontMetrics().horizontalAdvance(title) > room) {
        // The plain title is broken first and its "&" doubled afterwards, so the measured widths
        // are those of the text as displayed.
        button->setText(brokenToWidth(title, button->fontMetrics(), room).replace(QLatin1Char('&'), QStringLiteral("&&")));
      }
    }
    layout->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, number = category.number] { selectCategory(number); });
  }
  if (wide_) return navigation;
  // The chips scroll sideways rather than widen the page.
  layout->addStretch();
  auto* strip = new QScrollArea(parent);
  strip->setObjectName(navigation->objectName());
  // The name moves to the scroll area, the widget that is returned and shown or hidden, so that a
  // lookup by name does not find two.
  navigation->setObjectName(QString());
  strip->setWidget(navigation);
  strip->setFrameShape(QFrame::NoFrame);
  strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  strip->setFixedHeight(navigation->sizeHint().height() + 14);
  return strip;
}

QWidget* SettingsScreen::buildContent(QWidget* parent) {
  const AppLanguage language = container_.read(appLanguageProvider);
  auto* content = new QWidget(parent);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (const QString& section : settingsSectionsShown(selected_, compactWindow())) {
    auto* header = new QWidget(content);
    // sectionsShown reads the sections back from these names, so the prefix and the direct parent
    // must stay as they are.
    header->setObjectName(QStringLiteral("header_") + section);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(settingsText(language, section), header);
    title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 700;"));
    auto* subtitle = new QLabel(settingsText(language, section + QStringLiteral("_sub")), header);
    subtitle->setStyleSheet(QStringLiteral("font-size: 13px;"));
    setTextStyle(subtitle, TextStyle::bodySmall);
    subtitle->setWordWrap(true);
    headerColumn->addWidget(title);
    headerColumn->addWidget(subtitle);
    column->addWidget(header);
    column->addSpacing(12);
    // A null body leaves the section with its heading and no card.
    if (QWidget* body = container_.read(settingsSectionsProvider).build(section, container_, content)) {
      auto* card = new Card(content);
      card->setObjectName(QStringLiteral("section_") + section);
      auto* cardLayout = new QVBoxLayout(card);
      cardLayout->setContentsMargins(20, 16, 20, 16);
      body->setParent(card);
      cardLayout->addWidget(body);
      column->addWidget(card);
    }
    column->addSpacing(28);
  }
  column->addSpacing(24);
  return content;
}

void SettingsScreen::fillResults() {
  while (QLayoutItem* item = resultsLayout_->takeAt(0)) {
    // Each item must hold a widget, as the rows and the note do; a spacer or stretch added to this
    // layout would give a null pointer here.
    item->widget()->hide();
    item->widget()->deleteLater();  // a result row may be the one being clicked
    delete item;
  }
  // The two lists run parallel to the rows and are emptied with them, so after an early return
  // below they hold nothing, even when the note for no matches is shown.
  resultCategories_.clear();
  resultSections_.clear();
  const QString query = search_->text();
  results_->setVisible(!query.trimmed().isEmpty());
  if (query.trimmed().isEmpty()) return;
  const AppLanguage language = container_.read(appLanguageProvider);
  const std::vector<SettingsSearchHit> hits = searchSettings(query, language);
  if (hits.empty()) {
    resultsLayout_->addWidget(sectionNote(settingsText(language, QStringLiteral("settings_search_none")), results_));
    return;
  }
  for (const SettingsSearchHit& hit : hits) {
    const QString text = settingsText(language, hit.section) + QLatin1Char('\n') +
                         settingsCategoryTitle(language, hit.category);
    auto* row = new QPushButton(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")), results_);
    row->setObjectName(QStringLiteral("result_") + hit.section);
    setButtonKind(row, ButtonKind::text);
    row->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 8px;"));
    resultsLayout_->addWidget(row);
    resultCategories_.push_back(hit.category);
    resultSections_.push_back(hit.section);
    // The position just filled in both lists. It is good until the next fill, which replaces rows
    // and lists together.
    const int index = static_cast<int>(resultSections_.size()) - 1;
    connect(row, &QPushButton::clicked, this, [this, index] { chooseSearchResult(index); });
  }
}

QStringList SettingsScreen::searchResults() const { return resultSections_; }

void SettingsScreen::chooseSearchResult(int index) {
  if (index < 0 || index >= static_cast<int>(resultCategories_.size())) return;
  // The number is passed by value, which matters: selectCategory clears the search, and that
  // empties resultCategories_ before the new page is built. The category opens at its top, not at
  // the section found.
  selectCategory(resultCategories_[static_cast<std::size_t>(index)]);
}

QStringList SettingsScreen::sectionsShown() const {
  QStringList sections;
  if (!content_) return sections;
  // Reads the page as built, not the catalog, which is what lets resizeEvent notice a difference.
  // Direct children suffice because buildContent puts the headings right under the content.
  for (const QWidget* header : content_->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^header_")),
                                                                  Qt::FindDirectChildrenOnly)) {
    // Drops the seven characters of "header_": "header_sec_tour" gives "sec_tour".
    sections.push_back(header->objectName().mid(7));
  }
  return sections;
}

// Asks whether the navigation itself was hidden, so the answer also holds before the window is on
// screen, when isVisible would be false.
bool SettingsScreen::showsCategoryNavigation() const { return navigation_ && !navigation_->isHidden(); }

namespace {

// Created without a parent, so ownership passes to the caller.
QWidget* shotOf(ProviderContainer& container, int category) { return new SettingsScreen(container, category); }

// The numbers are catalog numbers, hence the step from 4 to 6 below. Each function builds its
// screen when called, not when the registration object is created.
const ShotRegistration kSettingsShot{"settings", [](ProviderContainer& c) { return shotOf(c, 0); }};
const ShotRegistration kBillingShot{"settings-billing", [](ProviderContainer& c) { return shotOf(c, 1); }};
const ShotRegistration kReceiptsShot{"settings-receipts", [](ProviderContainer& c) { return shotOf(c, 2); }};
const ShotRegistration kRestaurantShot{"settings-restaurant", [](ProviderContainer& c) { return shotOf(c, 3); }};
const ShotRegistration kStaffShot{"settings-staff", [](ProviderContainer& c) { return shotOf(c, 4); }};
const ShotRegistration kBackupShot{"settings-backup", [](ProviderContainer& c) { return shotOf(c, 6); }};
const ShotRegistration kAboutShot{"settings-about", [](ProviderContainer& c) { return shotOf(c, kAboutCategory); }};

}  // namespace

}  // namespace morvado

// The settings hub: seven categories of sections, chosen from a side rail on
// wide windows or a row of chips on narrow ones, with a search across every
// section. The route may name the category to open on.
//
//   auto* hub = new SettingsScreen(container, settingsCategoryForRoute("receipts"));
#pragma once

#include "core/providers/provider_container.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace morvado {

class SettingsScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWideFrom = 1000;
  static constexpr int kSidebarWidth = 260;
  static constexpr int kSidebarPadding = 12;
  static constexpr int kContentMaxWidth = 1080;

  SettingsScreen(ProviderContainer& container, std::optional<int> initialCategory, QWidget* parent = nullptr);

  int selectedCategory() const { return selected_; }
  void selectCategory(int number);
  // The route shows this screen again: only a new category value moves it.
  void setRouteCategory(std::optional<int> category);

  QLineEdit* searchField() const { return search_; }
  QStringList searchResults() const;  // section keys, in order
  void chooseSearchResult(int index);
  QStringList sectionsShown() const;
  bool showsCategoryNavigation() const;
  bool isWide() const { return wide_; }
  QScrollArea* contentScroll() const { return scroll_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void fillResults();
  QWidget* buildNavigation(QWidget* parent);
  QWidget* buildContent(QWidget* parent);
  void updateHeader();
  bool compactWindow() const;

  ProviderContainer& container_;
  int selected_ = 0;
  std::optional<int> routeCategory_;
  bool wide_ = true;
  QLabel* headerSubtitle_;
  QLineEdit* search_;
  QWidget* results_;
  QVBoxLayout* resultsLayout_;
  QWidget* body_ = nullptr;
  QWidget* navigation_ = nullptr;
  QWidget* content_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  std::vector<int> resultCategories_;
  QStringList resultSections_;
};

}  // namespace morvado

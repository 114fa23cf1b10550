// ThemeGallery: every text style, button kind, card, input and snack bar of
// the theme on one page, in the current language. Drawn by
// `build/tools/shot theme-gallery` to check both looks and all languages.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"

#include <QWidget>

namespace morvado {

class DampedScrollView;

class ThemeGallery : public QWidget {
  Q_OBJECT

 public:
  explicit ThemeGallery(ProviderContainer& container, QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  QWidget* textStyles();
  QWidget* components();

  ProviderContainer& container_;
  DampedScrollView* scroll_;
  Subscription languageChanges_;
  Subscription currencyChanges_;
  bool compact_ = false;
};

}  // namespace morvado

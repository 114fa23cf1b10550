// Finding what a person sees on screen: a shown button by its text, a shown
// window or dialog, and the texts of shown labels.
//
//   visibleButton(screen, "Mark rest present")->click();
//   ASSERT_EVENTUALLY(visibleDialog<ClockInOutDialog>() != nullptr);
//   BillingScreen* screen = visibleWidget<BillingScreen>(root.get());
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace morvado::testing {

inline QAbstractButton* visibleButton(const QWidget* root, const QString& text) {
  for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
    if (button->isVisible() && button->text() == text) return button;
  }
  return nullptr;
}

inline QWidget* visibleWindow(const QString& objectName) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == objectName && window->isVisible()) return window;
  }
  return nullptr;
}

// By class, Q_OBJECT or not.
template <class W>
W* visibleDialog() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* dialog = dynamic_cast<W*>(window); dialog && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

// A shown widget below root, by class (a screen inside the main window).
template <class W>
W* visibleWidget(const QWidget* root) {
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    if (auto* found = dynamic_cast<W*>(widget); found && found->isVisible()) return found;
  }
  return nullptr;
}

// The texts of the shown labels and buttons named `objectName`, in the order they were made.
inline QStringList visibleTexts(const QWidget* root, const QString& objectName) {
  QStringList texts;
  for (QWidget* widget : root->findChildren<QWidget*>(objectName)) {
    if (!widget->isVisible()) continue;
    if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
  }
  return texts;
}

inline bool showsText(const QWidget* root, const QString& text) {
  const QList<QLabel*> labels = root->findChildren<QLabel*>();
  return std::any_of(labels.begin(), labels.end(),
                     [&](const QLabel* label) { return label->isVisible() && label->text() == text; });
}

}  // namespace morvado::testing

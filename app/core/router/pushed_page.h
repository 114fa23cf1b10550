// A full-screen page as the router shows it over the app: a bar with a back
// arrow above the page, and Escape, Alt+Left and the mouse's back button
// going back too. A page with a back control of its own sets the property
// kOwnBackControl on itself and gets no bar; the keys work all the same.
#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

namespace morvado {

class PushedPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kOwnBackControl = "ownBackControl";

  // `back` goes back from the page; it is run at most once per press.
  PushedPage(QWidget* page, std::function<void()> back, QWidget* parent = nullptr);
  ~PushedPage() override;

  QWidget* page() const { return page_; }
  // None when the page has its own.
  QToolButton* backButton() const { return backButton_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* page_;
  std::function<void()> back_;
  QToolButton* backButton_ = nullptr;
};

}  // namespace morvado

// A sheet that rises from the bottom of a phone screen over a dimmed page:
// a drag handle, then the content. A tap on the dimmed part or Escape closes
// it without its action. It deletes itself when closed.
//
//   auto* sheet = new WaiterBottomSheet(screen);
//   sheet->content()->addWidget(...);
//   sheet->open();
#pragma once

#include <QWidget>

class QVBoxLayout;
class QFrame;

namespace morvado {

class WaiterBottomSheet : public QWidget {
  Q_OBJECT

 public:
  // `maxHeightShare`: at most this share of the page's height.
  explicit WaiterBottomSheet(QWidget* page, double maxHeightShare = 0.9);

  QVBoxLayout* content() const { return content_; }
  QFrame* sheet() const { return sheet_; }
  void open();
  void dismiss();

 signals:
  void closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void fitPage();

  QFrame* sheet_;
  QVBoxLayout* content_;
  double maxHeightShare_;
  bool dismissed_ = false;
};

}  // namespace morvado

// Labels show their text as written. A QLabel left on Qt::AutoText draws a text
// that looks like HTML as HTML (styles, and pictures read from disk): names,
// notes and answers from outside services reach labels all over the app, so
// every label still on Qt::AutoText when it is first polished becomes
// Qt::PlainText. Tooltips too: Qt shows them in a label of its own, left on
// Qt::AutoText. A label that formats its own text sets Qt::RichText and
// escapes what it puts in (`toHtmlEscaped`).
//
//   new PlainTextLabels(appRoot);   // every label of the application, while appRoot lives
#pragma once

#include <QObject>

namespace morvado {

class PlainTextLabels : public QObject {
  Q_OBJECT

 public:
  explicit PlainTextLabels(QObject* owner);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace morvado

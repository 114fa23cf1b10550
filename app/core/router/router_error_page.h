// The page for an address the router cannot show: no route matches it, or
// its redirects never settle. It says why and offers the way back.
#pragma once

#include "core/router/router.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace morvado {

class RouterErrorPage : public QWidget {
  Q_OBJECT

 public:
  RouterErrorPage(const QString& message, Router* router, QWidget* parent = nullptr);

  QString message() const { return message_; }

 private:
  void goBack();

  QString message_;
  QPointer<Router> router_;
};

}  // namespace morvado

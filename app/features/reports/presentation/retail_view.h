// The reports screen's retail view: links to the back-office screens a shop uses day to day (returns, suppliers and
// purchase orders, GST returns while GST invoicing is on, expenses, shifts). Each opens on top of the reports
// screen, so going back shows this view again.
//
//   auto* retail = new RetailView(container, [&](const QString& to) { router->push(to); }, parent);
#pragma once

#include "core/providers/provider_container.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace morvado {

class RetailView : public QWidget {
 public:
  RetailView(ProviderContainer& container, std::function<void(const QString&)> push, QWidget* parent = nullptr);

  // The links' titles, in order.
  QStringList linkTitles() const;

 private:
  void rebuild();

  ProviderContainer& container_;
  std::function<void(const QString&)> push_;
  QVBoxLayout* column_ = nullptr;
  QWidget* content_ = nullptr;
};

}  // namespace morvado

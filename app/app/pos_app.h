// The register app: the route table's pages under the staff lock, in the
// chosen look and language, with the app-wide snack bar.
#pragma once

#include "core/providers/provider_container.h"
#include "core/router/router_view.h"

#include <QPointer>
#include <QWidget>

namespace morvado {

class PosApp : public QWidget {
  Q_OBJECT

 public:
  explicit PosApp(ProviderContainer& container, QWidget* parent = nullptr);

  RouterView* routerView() const { return view_; }

 private:
  void showRouter(const std::shared_ptr<Router>& router);
  void applyLook(bool dark);
  void applyLanguage();

  ProviderContainer& container_;
  QPointer<QWidget> gate_;
  QPointer<RouterView> view_;
};

}  // namespace morvado

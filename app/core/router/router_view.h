// Shows a router's root stack: the shell frame with its page area, and the
// full-screen pages above it. Pages are built through the route builders when
// they come onto a stack and kept, state and all, while they stay there.
//
//   auto* view = new RouterView(container.read(goRouterProvider), parent);
#pragma once

#include "core/router/router.h"
#include "core/router/shell_frame.h"

#include <QPointer>
#include <QStackedLayout>
#include <QWidget>

#include <map>
#include <memory>

namespace morvado {

class RouterView : public QWidget {
  Q_OBJECT

 public:
  explicit RouterView(std::shared_ptr<Router> router, QWidget* parent = nullptr);

  Router& router() const { return *router_; }
  // The page the user sees: the top full-screen page, else the shell's page.
  QWidget* currentPage() const;
  ShellFrame* shellFrame() const { return shellFrame_; }

 private:
  using PageWidgets = std::map<quint64, QPointer<QWidget>>;

  void sync();
  void syncShell();
  // Pushed pages are framed with their way back.
  void syncPages(const std::vector<RoutePage>& pages, PageWidgets& widgets, QStackedLayout* layout, bool pushed);
  std::unique_ptr<QWidget> build(const RoutePage& page);
  // Later, not now: the page may be the one whose button asked to navigate.
  static void discard(QWidget* widget, QStackedLayout* layout);

  std::shared_ptr<Router> router_;
  QStackedLayout* rootLayout_;
  QPointer<ShellFrame> shellFrame_;
  QPointer<QStackedLayout> shellLayout_;
  quint64 shownShellPage_ = 0;
  PageWidgets shellWidgets_;
  PageWidgets fullScreenWidgets_;
};

}  // namespace morvado

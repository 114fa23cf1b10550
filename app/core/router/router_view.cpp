/*
 * Keeps one widget per page id in step with the router's stacks. Each changed signal runs sync,
 * which handles the shell, then the full-screen pages, then raises whichever is on top. Pages
 * whose id left the stack are discarded and new ids are built, while the rest keep their widgets
 * and so their state. A hold on the router spans the whole pass, because builders may navigate.
 */
#include "core/router/router_view.h"

#include "core/logging/app_log.h"
#include "core/router/pushed_page.h"
#include "core/router/router_error_page.h"

#include <set>

namespace morvado {

RouterView::RouterView(std::shared_ptr<Router> router, QWidget* parent)
    : QWidget(parent), router_(std::move(router)), rootLayout_(new QStackedLayout(this)) {
  connect(router_.get(), &Router::changed, this, &RouterView::sync);
  // The router set its first page before this view existed, so no signal comes for it.
  sync();
}

QWidget* RouterView::currentPage() const {
  const auto& fullScreen = router_->fullScreenPages();
  const PageWidgets& widgets = fullScreen.empty() ? shellWidgets_ : fullScreenWidgets_;
  auto found = widgets.find(router_->current().id);
  return found != widgets.end() ? found->second.data() : nullptr;
}

void RouterView::sync() {
  // A builder that navigates must not change the stacks walked here.
  const Router::Hold hold(*router_);
  syncShell();
  const auto& fullScreen = router_->fullScreenPages();
  syncPages(fullScreen, fullScreenWidgets_, rootLayout_, true);
  QWidget* top = shellFrame_.data();
  if (!fullScreen.empty()) {
    // The map holds the page itself, but the layout holds the PushedPage around it.
    QWidget* page = fullScreenWidgets_[fullScreen.back().id].data();
    top = page ? page->parentWidget() : nullptr;
  }
  if (top) rootLayout_->setCurrentWidget(top);
}

void RouterView::syncShell() {
  const auto& pages = router_->shellPages();
  if (pages.empty()) {
    // The frame takes its page area and the pages in it along.
    if (shellFrame_) discard(shellFrame_, rootLayout_);
    shellFrame_ = nullptr;
    shellLayout_ = nullptr;
    shellWidgets_.clear();
    shownShellPage_ = 0;
    return;
  }
  const RoutePage& top = pages.back();
  const bool building = !shellFrame_;
  if (building) {
    auto* pageArea = new QWidget(this);
    shellLayout_ = new QStackedLayout(pageArea);
    // A shell page exists only if a shell is configured, so shellRoute() is not null here.
    shellFrame_ = router_->shellRoute()->builder(*router_, top.state.location.path, pageArea).release();
    rootLayout_->addWidget(shellFrame_);
  }
  syncPages(pages, shellWidgets_, shellLayout_, false);
  shellLayout_->setCurrentWidget(shellWidgets_[top.id]);
  // A new frame already got the path from its builder; after that it is told only when another
  // page comes to the top.
  if (!building && top.id != shownShellPage_) shellFrame_->setLocation(top.state.location.path);
  shownShellPage_ = top.id;
}

void RouterView::syncPages(const std::vector<RoutePage>& pages, PageWidgets& widgets, QStackedLayout* layout,
                           bool pushed) {
  std::set<quint64> onStack;
  for (const RoutePage& page : pages) onStack.insert(page.id);
  for (auto it = widgets.begin(); it != widgets.end();) {
    if (onStack.count(it->first) > 0) {
      ++it;
      continue;
    }
    // A widget already gone needs no discarding, but its entry still goes.
    if (it->second) discard(pushed ? it->second->parentWidget() : it->second.data(), layout);
    it = widgets.erase(it);
  }
  for (const RoutePage& page : pages) {
    if (widgets.count(page.id) > 0) continue;
    QWidget* widget = build(page).release();
    // A full-screen page lies over the app: it always has its way back.
    layout->addWidget(pushed ? new PushedPage(widget, [router = router_.get()] { router->pop(); }) : widget);
    widgets[page.id] = widget;
  }
}

std::unique_ptr<QWidget> RouterView::build(const RoutePage& page) {
  if (!page.route) return std::make_unique<RouterErrorPage>(page.state.error, router_.get());
  const QString& location = page.state.location.text;
  try {
    // A builder that throws or returns null ends on the error page, so one failing page does not
    // stop the sync of the others.
    if (std::unique_ptr<QWidget> widget = page.route->builder(page.state)) return widget;
    AppLog::e(QStringLiteral("No page was built"), QStringLiteral("The route of %1 built nothing").arg(location));
  } catch (...) {
    AppLog::e(QStringLiteral("Could not build a page"), std::current_exception());
  }
  return std::make_unique<RouterErrorPage>(QStringLiteral("The page at %1 could not be opened.").arg(location),
                                           router_.get());
}

void RouterView::discard(QWidget* widget, QStackedLayout* layout) {
  if (layout) layout->removeWidget(widget);
  widget->hide();
  // Deleted later, as the call may come from a click inside this very widget, such as the error
  // page's button.
  widget->deleteLater();
}

}  // namespace morvado

/*
 * Offers three ways to the estimate pages and leaves the register by the one clicked. The
 * constructor reads the cart and asks for all three locations at once, so the sheet keeps to what
 * held when it opened. Each click goes through leaveFor, which closes the sheet first and queues
 * the navigation behind the click. showEstimateSheet creates the sheet, which deletes itself on
 * closing.
 */
#include "features/billing/presentation/estimate_sheet.h"

#include "core/router/go_router_provider.h"
#include "core/widgets/theme_roles.h"
#include "features/billing/data/billing_controller.h"
#include "features/billing/presentation/estimate_pages_hook.h"
#include "features/billing/presentation/register_dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace morvado {

EstimateSheet::EstimateSheet(ProviderContainer& container, QWidget* host) : QDialog(host), container_(container) {
  setObjectName(QStringLiteral("estimateSheet"));
  setWindowTitle(QStringLiteral("Estimates"));
  auto* column = new QVBoxLayout(this);
  auto* heading = new QLabel(windowTitle(), this);
  setTextStyle(heading, TextStyle::titleMedium);
  column->addWidget(heading);
  const BillingState& cart = container_.read(billingControllerProvider);
  const bool hasLines = !cart.items.empty();
  QPushButton* create = addEntry(QStringLiteral("newEstimate"), QStringLiteral("New estimate"),
                                 QStringLiteral("Open estimate builder (add products on Estimates)"), true);
  // Needs lines in the cart and no processing under way. The detail text looks at the lines alone,
  // so during processing the entry is disabled but keeps its usual text.
  QPushButton* fromCart = addEntry(QStringLiteral("saveCartAsEstimate"), QStringLiteral("Save cart as estimate"),
                                   hasLines ? QStringLiteral("Save the current register bill as an estimate")
                                            : QStringLiteral("Add items to the cart first"),
                                   hasLines && !cart.isProcessing);
  QPushButton* list = addEntry(QStringLiteral("viewEstimates"), QStringLiteral("View estimates"),
                               QStringLiteral("Open saved estimates"), true);
  const EstimatePages& pages = container_.read(estimatePagesProvider);
  // The argument of newEstimate says whether to start from the cart; the second argument of
  // leaveFor picks push (false) or go (true).
  connect(create, &QPushButton::clicked, this, [this, page = pages.newEstimate(false)] { leaveFor(page, false); });
  connect(fromCart, &QPushButton::clicked, this, [this, page = pages.newEstimate(true)] { leaveFor(page, false); });
  connect(list, &QPushButton::clicked, this, [this, page = pages.estimates()] { leaveFor(page, true); });
  if (host) {
    // A sheet along the foot of the register.
    const QWidget* window = host->window();
    // A 1200 px window gives a sheet of 560, a 400 px window one of 400.
    setFixedWidth(std::min(window->width(), 560));
  }
}

// Adds to the dialog's layout, so the constructor must have created the column first; entries
// stand in the order of the calls. The name becomes the object name by which entry() finds the
// button.
QPushButton* EstimateSheet::addEntry(const QString& name, const QString& title, const QString& detail, bool enabled) {
  auto* entry = new QPushButton(this);
  entry->setObjectName(name);
  entry->setFlat(true);
  entry->setAutoDefault(false);
  entry->setEnabled(enabled);
  // As tall as its two lines need: a button's own hint knows nothing of them.
  auto* texts = new QVBoxLayout(entry);
  texts->setSizeConstraint(QLayout::SetMinimumSize);
  auto* first = new QLabel(title, entry);
  first->setStyleSheet(QStringLiteral("font-weight: 600;"));
  auto* second = new QLabel(detail, entry);
  second->setObjectName(QStringLiteral("detail"));
  setTextStyle(second, TextStyle::bodySmall);
  texts->addWidget(first);
  texts->addWidget(second);
  layout()->addWidget(entry);
  return entry;
}

// Null when no entry has this name.
QPushButton* EstimateSheet::entry(const QString& name) const { return findChild<QPushButton*>(name); }

void EstimateSheet::leaveFor(const QString& location, bool replacing) {
  accept();
  // After this click returns: going away may take the register, and this sheet with it.
  QMetaObject::invokeMethod(
      qApp,
      [container = &container_, location, replacing] {
        // The lambda holds the container and not the sheet, which may be deleted by now. Its
        // context is the application, so the sheet's end does not cancel the call.
        const std::shared_ptr<Router> router = container->read(goRouterProvider);
        if (replacing) {
          router->go(location);
        } else {
          router->push(location);
        }
      },
      Qt::QueuedConnection);
}

void showEstimateSheet(QWidget* host, ProviderContainer& container) {
  auto* sheet = new EstimateSheet(container, host);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->open();
  if (host) {
    const QRect frame = host->window()->geometry();
    // Sized before it is moved, because both coordinates depend on the final width and height.
    sheet->adjustSize();
    sheet->move(frame.center().x() - sheet->width() / 2, frame.bottom() - sheet->height());
  }
}

}  // namespace morvado

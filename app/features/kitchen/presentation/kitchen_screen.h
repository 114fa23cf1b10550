// The kitchen display at "/kitchen": the tickets of the last 18 hours not yet
// served, as cards in the order they came, with a filter chip per stage and
// "Recall" to bring back the ticket served last. The waiting minutes move on
// every 30 seconds; the tickets come through the watch.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/subscription.h"
#include "core/utils/task.h"
#include "features/kitchen/data/kitchen_status.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;

namespace morvado {

class CardGrid;
class FilterChip;
class KitchenTicketCard;

class KitchenScreen : public QWidget {
  Q_OBJECT

 public:
  // `back` leaves the display (the route's pop).
  KitchenScreen(ProviderContainer& container, std::function<void()> back, QWidget* parent = nullptr);

  QPushButton* recallButton() const { return recall_; }
  // "All" first, then New, Preparing and Ready.
  FilterChip* filterChip(std::optional<KitchenStatus> status) const;
  std::vector<KitchenTicketCard*> cards() const;
  bool showsEmpty() const;

 private:
  void refresh();
  static Task<void> recallLast(QPointer<KitchenScreen> screen, ProviderContainer* container);

  ProviderContainer& container_;
  std::optional<KitchenStatus> filter_;
  QPushButton* recall_;
  std::vector<std::pair<std::optional<KitchenStatus>, FilterChip*>> chips_;
  QScrollArea* scroll_;
  CardGrid* grid_;
  QWidget* empty_;
  Subscription repaint_;
};

}  // namespace morvado

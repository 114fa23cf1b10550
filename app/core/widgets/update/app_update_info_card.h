// "Software updates": the installed version and what the last check found;
// clicking the card checks again.
#pragma once

#include "core/providers/provider_container.h"
#include "core/services/update/update_notifier.h"
#include "core/widgets/card.h"

#include <QLabel>
#include <QPointer>

namespace morvado {

class AppUpdateInfoCard : public Card {
  Q_OBJECT

 public:
  explicit AppUpdateInfoCard(ProviderContainer& container, QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void show(const UpdateState& state);
  static Task<void> checkAgain(QPointer<AppUpdateInfoCard> self, ProviderContainer* container);

  ProviderContainer& container_;
  QLabel* status_;
};

}  // namespace morvado

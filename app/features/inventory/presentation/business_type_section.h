// "Business type": the saved kind of shop and, while the catalogue is empty,
// loading another kind's sample catalogue.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/inventory/data/business_type.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;

namespace morvado {

class BusinessTypeSection : public QWidget {
  Q_OBJECT

 public:
  explicit BusinessTypeSection(ProviderContainer& container, QWidget* parent = nullptr);

  QString kindText() const;
  // The change asked for from the picker.
  static Task<void> changeType(QPointer<BusinessTypeSection> self, ProviderContainer* container, BusinessType kind);

 private:
  static Task<void> loadSaved(QPointer<BusinessTypeSection> self, ProviderContainer* container);
  void openPicker();
  void showKind(std::optional<BusinessType> kind);

  ProviderContainer& container_;
  QLabel* label_;
  QLabel* line_;
};

}  // namespace morvado

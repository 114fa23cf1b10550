// A live imitation of a receipt for the receipt-layout settings: the sample
// bill in the shop's columns, titles and options, redrawn whenever one of
// them changes, with "View exact print" opening the strict-mode PDF of the
// same sample.
#pragma once

#include "core/providers/provider_container.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace morvado {

class ReceiptLayoutPreview : public QWidget {
  Q_OBJECT

 public:
  explicit ReceiptLayoutPreview(ProviderContainer& container, QWidget* parent = nullptr);

 private:
  void rebuild();

  ProviderContainer& container_;
  QWidget* card_ = nullptr;
  QVBoxLayout* cardSlot_;
  QLabel* paperChip_;
  QLabel* modeChip_;
};

}  // namespace morvado

// "Bill numbering": bill numbers that start at 1 each day, or run on.
#pragma once

#include "core/providers/provider_container.h"

#include <QWidget>

namespace morvado {

class OptionTile;

class BillNumberSection : public QWidget {
  Q_OBJECT

 public:
  explicit BillNumberSection(ProviderContainer& container, QWidget* parent = nullptr);

  OptionTile* dailyOption() const { return daily_; }
  OptionTile* continuousOption() const { return continuous_; }

 private:
  void refresh();

  ProviderContainer& container_;
  OptionTile* daily_;
  OptionTile* continuous_;
};

}  // namespace morvado

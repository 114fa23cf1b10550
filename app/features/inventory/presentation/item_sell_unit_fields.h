// The item editor's sell-unit field: the unit's code on a tinted badge and its
// label, opening a picker of every unit under its category. Picking a unit,
// also the current one, calls back; closing the picker calls nothing.
#pragma once

#include "domain/sell_unit.h"

#include <QDialog>
#include <QPushButton>

#include <functional>
#include <optional>

namespace morvado {

class SellUnitPicker : public QDialog {
 public:
  SellUnitPicker(const SellUnit& current, bool dark, QWidget* parent = nullptr);

  std::optional<SellUnit> picked() const { return picked_; }
  void pick(const SellUnit& unit);

 private:
  std::optional<SellUnit> picked_;
};

class SellUnitField : public QPushButton {
 public:
  SellUnitField(SellUnit unit, bool dark, std::function<void(SellUnit)> onPicked, QWidget* parent = nullptr);

  void setUnit(const SellUnit& unit);
  const SellUnit& unit() const { return unit_; }

 private:
  SellUnit unit_;
  bool dark_;
};

}  // namespace morvado

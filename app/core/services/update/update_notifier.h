// Whether a newer version of the register is out. The check against the
// maker's update manifest arrives with the updates subsystem; until then a
// check finds nothing.
#pragma once

#include "core/providers/state_notifier.h"
#include "core/utils/task.h"

#include <QString>

#include <memory>
#include <optional>

namespace morvado {

struct UpdateState {
  bool checking = false;
  bool updateAvailable = false;
  bool dismissed = false;
  std::optional<QString> latestVersion;
  std::optional<QString> error;

  bool operator==(const UpdateState&) const = default;
};

class UpdateNotifier : public StateNotifier<UpdateState> {
 public:
  UpdateNotifier() : StateNotifier<UpdateState>(UpdateState{}) {}

  // Never throws: a failure ends up in the state.
  virtual Task<void> checkForUpdate();
};

inline const StateNotifierProvider<UpdateNotifier> updateProvider{
    "updateProvider", [](Ref&) { return std::make_shared<UpdateNotifier>(); }};

}  // namespace morvado

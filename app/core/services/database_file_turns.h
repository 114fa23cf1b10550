// Backups, restores and an update's install each need the register's database
// file to themselves: one of them runs at a time. Whoever takes the turn holds
// it until its Turn goes; a second asker gets none and says why with `holder()`.
//
//   auto turns = container.read(databaseFileTurnsProvider);
//   std::optional<DatabaseFileTurns::Turn> turn = turns->take(DatabaseFileTurns::Work::backup);
//   if (!turn) ...;   // an update or another backup is running
#pragma once

#include "core/providers/provider.h"

#include <memory>
#include <optional>

namespace morvado {

class DatabaseFileTurns {
 public:
  enum class Work { backup, update };

  class Turn {
   public:
    Turn(Turn&& other) noexcept : holder_(std::move(other.holder_)) {}
    Turn& operator=(Turn&&) = delete;
    Turn(const Turn&) = delete;
    ~Turn() {
      if (holder_) holder_->reset();
    }

   private:
    friend class DatabaseFileTurns;
    explicit Turn(std::shared_ptr<std::optional<Work>> holder) : holder_(std::move(holder)) {}
    std::shared_ptr<std::optional<Work>> holder_;
  };

  std::optional<Turn> take(Work work) {
    if (holder_->has_value()) return std::nullopt;
    *holder_ = work;
    return Turn(holder_);
  }
  std::optional<Work> holder() const { return *holder_; }

 private:
  std::shared_ptr<std::optional<Work>> holder_ = std::make_shared<std::optional<Work>>();
};

extern const Provider<std::shared_ptr<DatabaseFileTurns>> databaseFileTurnsProvider;

}  // namespace morvado

// The runs of neighbouring rows a new list changed, so a model redraws each
// run with one dataChanged rather than resetting the view.
//
//   for (const auto& [first, last] : changedRowRuns(changed)) emit dataChanged(index(first), index(last));
#pragma once

#include <utility>
#include <vector>

namespace morvado {

inline std::vector<std::pair<int, int>> changedRowRuns(const std::vector<bool>& changed) {
  std::vector<std::pair<int, int>> runs;
  for (std::size_t first = 0; first < changed.size();) {
    if (!changed[first]) {
      ++first;
      continue;
    }
    std::size_t last = first;
    while (last + 1 < changed.size() && changed[last + 1]) ++last;
    runs.emplace_back(static_cast<int>(first), static_cast<int>(last));
    first = last + 1;
  }
  return runs;
}

}  // namespace morvado

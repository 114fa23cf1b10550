// QueryWatchers: the watch queries of one database and the tables each reads.
// A typed write (or a commit) names the tables it changed; every watcher that
// reads one of them runs again. UI thread only.
#pragma once

#include <QString>

#include <functional>
#include <map>
#include <set>

namespace morvado {

class QueryWatchers {
 public:
  int add(std::set<QString> tables, std::function<void()> rerun);
  void remove(int id);
  void tablesUpdated(const std::set<QString>& tables);

 private:
  struct Watcher {
    std::set<QString> tables;
    std::function<void()> rerun;
  };
  std::map<int, Watcher> watchers_;
  int nextId_ = 0;
};

}  // namespace morvado

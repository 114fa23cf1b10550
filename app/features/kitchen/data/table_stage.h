// How far a table's order has got: vacant (no lines), occupied (lines, no bill
// printed since they last changed) or billed. A guest table shows its host's.
//
//   const std::map<QString, TableStage>& stages = container.read(tableStagesProvider);
//   QColor colour = QColor::fromRgba(stageColor(stages.at(id), dark));
#pragma once

#include "core/providers/provider.h"
#include "features/billing/data/held_bills_repository.h"
#include "features/kitchen/data/dining_tables_notifier.h"

#include <QColor>
#include <QString>

#include <map>

namespace morvado {

enum class TableStage { vacant, occupied, billed };

QString tableStageLabel(TableStage stage);  // "Available", "Running", "Bill printed"
QRgb stageColor(TableStage stage, bool dark);

// The stage of a table's session row; an unreadable order still counts as one.
TableStage stageOfSession(const HeldCart& session);

// Every dining table's stage by id, vacant while the sessions load.
inline const Provider<std::map<QString, TableStage>> tableStagesProvider{
    "tableStagesProvider", [](Ref& ref) {
      static const std::vector<HeldCart> none;
      std::map<QString, TableStage> byHost;
      for (const HeldCart& held : ref.watch(heldCartsProvider).valueOr(none)) {
        if (held.row().tableId) byHost[*held.row().tableId] = stageOfSession(held);
      }
      std::map<QString, TableStage> stages;
      const std::vector<DiningTable>& tables = ref.watch(diningTablesProvider);
      for (const DiningTable& table : tables) {
        QString key = table.id;
        for (const DiningTable& host : tables) {
          if (table.mergedInto == host.id) key = host.id;  // a link to a deleted table is no merge
        }
        const auto found = byHost.find(key);
        stages[table.id] = found == byHost.end() ? TableStage::vacant : found->second;
      }
      return stages;
    }};

}  // namespace morvado

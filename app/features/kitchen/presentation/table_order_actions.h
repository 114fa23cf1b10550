// What a person does with one table's running order, from the floor's table
// sheet and the register's table menu: reprint a KOT, settle, cancel, merge,
// separate and shift. Each asks what it must in a dialog over `context`,
// reports in the snack bar and never throws; after an await it goes on only
// while `context` is still shown.
//
//   spawn(mergeTable(sheet, container, overview, overviews));
#pragma once

#include "core/database/generated/kot_tickets_table.h"
#include "core/providers/provider_container.h"
#include "core/utils/task.h"
#include "features/kitchen/data/table_overview.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace morvado {

// "KOT #<n> reprinted", or "Reprint failed: " with Retry.
Task<void> reprintKotTicket(ProviderContainer& container, KotTicket ticket);
// The payment dialog, then the table opened on the register and paid there by quick pay.
Task<void> settleTable(QPointer<QWidget> context, ProviderContainer& container, TableOverview overview);
// A manager confirms, then the order goes without a bill.
Task<void> cancelTableOrder(QPointer<QWidget> context, ProviderContainer& container, TableOverview overview);
Task<void> unmergeTable(ProviderContainer& container, TableOverview overview);
// This table's order joins the table picked.
Task<void> mergeTable(QPointer<QWidget> context, ProviderContainer& container, TableOverview overview,
                      std::vector<TableOverview> overviews);
// This table's order moves to the empty table picked.
Task<void> shiftTable(QPointer<QWidget> context, ProviderContainer& container, TableOverview overview,
                      std::vector<TableOverview> overviews);

}  // namespace morvado

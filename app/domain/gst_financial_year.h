// The Indian financial year runs from 1 April to 31 March; GST documents are
// numbered in one series per year, labelled by its years: "2025-26".
#pragma once

#include <QDate>
#include <QString>

namespace morvado {

// The year a date's financial year starts in: the year before for January to March.
int financialYearStart(const QDate& date);

// "2025-26" for any date from 1 April 2025 to 31 March 2026; "2099-00" for the year starting 2099.
QString financialYearLabel(const QDate& date);

}  // namespace morvado

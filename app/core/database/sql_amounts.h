// Stored amounts as whole units inside SQL, rounded exactly as the C++ side rounds them, so that a SUM of them is
// the sum of the rows to the unit: rupees to paise (as Money::fromRupees), quantities to thousandths of their
// unit, costs to millionths of a rupee.
//
//   "SELECT SUM(" + paiseOf("total_amount") + ") FROM bills"
#pragma once

#include <QString>

namespace morvado {

// `rupees` is a column or an expression.
QString paiseOf(const QString& rupees);
// A stored quantity in thousandths of its unit, the finest a sell unit is entered in.
QString thousandthsOf(const QString& quantity);
// A cost (a unit cost times a quantity, which keeps fractions of a paisa) in millionths of a rupee; NULL stays NULL.
QString millionthsOf(const QString& rupees);

}  // namespace morvado

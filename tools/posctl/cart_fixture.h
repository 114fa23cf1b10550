// A cart described as JSON with the model's own names, for posctl and its tests:
//
//   {"discount": 50, "lines": [{"name": "A", "price": 100, "quantity": 2, "taxPercent": 18,
//     "discountPercent": 10, "discountAmount": 0, "priceIncludesTax": false, "sellUnit": "NOS"}]}
//
// "name" and "price" are required; "id" defaults to 0, "quantity" to 1 and the
// rest to the defaults of a typed line. An unknown key is an error, so that a
// misspelt one is not silently priced as its default.
#pragma once

#include "features/billing/data/billing_state.h"

#include <QString>

#include <stdexcept>

namespace posctl {

class CartFixtureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws CartFixtureError naming the file and what is wrong.
morvado::BillingState readCartFixture(const QString& path);

}  // namespace posctl

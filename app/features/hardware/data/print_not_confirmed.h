// A print the printer may well have made, but nothing says it did: a network
// printer took the bytes and did not answer status, or a printer queue lost
// track of the job. The cashier sees "not confirmed" and decides; it is never
// sent again by itself. what() is the sentence that says why.
#pragma once

#include <exception>
#include <stdexcept>

namespace morvado {

class PrintNotConfirmed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool isPrintNotConfirmed(const std::exception_ptr& failure);

}  // namespace morvado

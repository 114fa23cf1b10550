/*
 * Recognises an unconfirmed print by rethrowing the stored exception; a null pointer gives false.
 */
#include "features/hardware/data/print_not_confirmed.h"

namespace morvado {

bool isPrintNotConfirmed(const std::exception_ptr& failure) {
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const PrintNotConfirmed&) {
    return true;
  } catch (...) {
  }
  return false;
}

}  // namespace morvado

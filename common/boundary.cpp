#include "common/boundary.hpp"

#include <exception>
#include <new>
#include <stdexcept>

#include "common/stop.hpp"

namespace lumora {

void stop_on_current_exception() noexcept {
  // Nothing here may allocate: memory may be what ran out.
  try {
    throw;
  } catch (const std::bad_alloc&) {
    stop(ALLOCATION_FAILED);
  } catch (const std::length_error&) {
    stop(ALLOCATION_FAILED);
  } catch (const std::exception& e) {
    stop("unexpected exception: ", e.what());
  } catch (...) {
    stop("unexpected exception of unknown type");
  }
}

}  // namespace lumora

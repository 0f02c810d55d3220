#pragma once

// Failed allocations on demand, for the binaries that link failing_new.cpp.
// That file replaces the global operator new and delete with the C heap's
// malloc and free, exported so that they also serve the shared library under
// test; once armed, one request fails the way an exhausted heap fails.

#include <cstddef>

namespace lumora_testing {

// The next operator new of at least `bytes` bytes, on any thread, throws
// std::bad_alloc; every other request is served as before.
void fail_next_allocation_of(size_t bytes);

}  // namespace lumora_testing

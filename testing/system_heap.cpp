// oneTBB's scalable allocator, which the FK20 verifier takes its scratch
// buffers from, routed to the C heap in the binaries that link this file.
// libtbbmalloc is not instrumented: AddressSanitizer cannot see past the ends
// of its blocks, and ThreadSanitizer, which never sees a block freed by one
// thread and handed to another, reports the new owner's first writes as
// racing with the old owner's last ones. With these definitions, which win
// symbol lookup over libtbbmalloc's, every such buffer is an ordinary,
// checked heap block.

#include <cstddef>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) void* scalable_malloc(size_t size) {
  return std::malloc(size);
}

extern "C" __attribute__((visibility("default"))) void scalable_free(void* ptr) { std::free(ptr); }

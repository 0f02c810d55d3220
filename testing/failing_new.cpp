#include "testing/failing_new.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

// The aligned forms are left to the C++ runtime: they come and go in pairs of
// its own. Every other form is defined here, so that no block is allocated by
// one heap and released by another (which AddressSanitizer would report).
#define LUMORA_EXPORTED __attribute__((visibility("default")))

namespace {

std::atomic<bool> armed{false};
std::atomic<size_t> threshold{0};

void* allocate(size_t size) {
  if (armed.load(std::memory_order_acquire) && size >= threshold.load(std::memory_order_relaxed) &&
      armed.exchange(false, std::memory_order_acq_rel)) {
    throw std::bad_alloc();
  }
  // malloc's null is the heap's refusal; under AddressSanitizer only with
  // allocator_may_return_null=1, which the tests that need it set.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void* allocate_or_null(size_t size) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

namespace lumora_testing {

void fail_next_allocation_of(size_t bytes) {
  threshold.store(bytes, std::memory_order_relaxed);
  armed.store(true, std::memory_order_release);
}

}  // namespace lumora_testing

LUMORA_EXPORTED void* operator new(size_t size) { return allocate(size); }
LUMORA_EXPORTED void* operator new[](size_t size) { return allocate(size); }
LUMORA_EXPORTED void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return allocate_or_null(size);
}
LUMORA_EXPORTED void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return allocate_or_null(size);
}

LUMORA_EXPORTED void operator delete(void* block) noexcept { std::free(block); }
LUMORA_EXPORTED void operator delete[](void* block) noexcept { std::free(block); }
LUMORA_EXPORTED void operator delete(void* block, size_t) noexcept { std::free(block); }
LUMORA_EXPORTED void operator delete[](void* block, size_t) noexcept { std::free(block); }
LUMORA_EXPORTED void operator delete(void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
LUMORA_EXPORTED void operator delete[](void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}

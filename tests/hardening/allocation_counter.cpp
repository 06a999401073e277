#include "allocation_counter.h"

#include <cstdlib>
#include <new>

namespace hardening {
namespace {

bool g_counting = false;
Allocations g_counted;

void* Allocate(std::size_t size) {
  if (g_counting) {
    ++g_counted.calls;
    g_counted.bytes += size;
    if (size > g_counted.largest) g_counted.largest = size;
  }
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void StartCountingAllocations() {
  g_counted = Allocations{};
  g_counting = true;
}

Allocations StopCountingAllocations() {
  g_counting = false;
  return g_counted;
}

}  // namespace hardening

// The replaceable global allocation functions; the other forms of new and
// delete that the library provides end up in these.
void* operator new(std::size_t size) { return hardening::Allocate(size); }
void* operator new[](std::size_t size) { return hardening::Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// Counts the calls of the global operator new while a piece of code runs, so
// that a test can show that a conversion does not copy its text: a copy of a
// long text needs an allocation at least as long.
#pragma once

#include <cstddef>

namespace hardening {

struct Allocations {
  std::size_t calls = 0;
  std::size_t bytes = 0;    // all requested sizes added up
  std::size_t largest = 0;  // the largest single request
};

void StartCountingAllocations();
Allocations StopCountingAllocations();

template <class F>
Allocations CountAllocations(F&& f) {
  StartCountingAllocations();
  f();
  return StopCountingAllocations();
}

}  // namespace hardening

// The floating-point settings the library computes with, whatever the
// caller's: a program that calls it (a Python interpreter, a numerical
// library loaded with it) may run with other settings than the programs'
// start-up ones, and a module built with fast-math options may have turned
// on flushing denormals to zero for the whole process.
#pragma once

#include <cstdint>

#include "numeric/extended.h"

namespace diedre::api::detail {

// While it lives, this thread computes at the start-up settings: the
// extended unit's (numeric::LoadStartupSettings) and, on x86, the SSE unit's
// defaults (round to nearest, every exception masked, no flushing to zero),
// on which the command's double arithmetic relies. On leaving, the caller's
// settings and flags are put back as they were. When the start-up settings
// are in force already (the programs', a worker's), nothing is saved: the
// check is two reads of the units' control and status words.
//
// The results do not depend on it (the command falls back to its procedure,
// which sets the unit itself, on a unit it does not recognise); the speed
// does: the procedure alone is about four times slower.
class UnitScope {
 public:
  UnitScope() {
    if (AtStartup()) return;
    Save();
    numeric::LoadStartupSettings();
    LoadSseDefaults();
    saved_ = true;
  }
  ~UnitScope() {
    if (saved_) Restore();
  }
  UnitScope(const UnitScope&) = delete;
  UnitScope& operator=(const UnitScope&) = delete;

 private:
#if defined(__x86_64__) || defined(__i386__)
  // The SSE control and status register: the defaults, 0x1F80, with any
  // exception flags (the low six bits) that earlier code left raised.
  static constexpr std::uint32_t kSseDefaults = 0x1F80;
  static constexpr std::uint32_t kSseFlags = 0x3F;
  static std::uint32_t Mxcsr() {
    std::uint32_t value;
    asm volatile("stmxcsr %0" : "=m"(value));
    return value;
  }
  static void LoadMxcsr(std::uint32_t value) { asm volatile("ldmxcsr %0" : : "m"(value) : "memory"); }
  static bool SseAtDefaults() { return (Mxcsr() & ~kSseFlags) == kSseDefaults; }
  static void LoadSseDefaults() { LoadMxcsr(kSseDefaults); }
#else
  static bool SseAtDefaults() { return true; }
  static void LoadSseDefaults() {}
#endif

  static bool AtStartup() { return numeric::AtStartupSettings() && SseAtDefaults(); }

#if defined(DIEDRE_EXTENDED_ENGINE_X87)
  // The x87 environment (control, status and tag words, 28 bytes), saved
  // and loaded whole, so that the caller's pending flags come back too.
  struct X87Environment {
    std::uint8_t bytes[28];
  };
  void SaveX87() { asm volatile("fnstenv %0" : "=m"(x87_) : : "memory"); }
  void RestoreX87() { asm volatile("fldenv %0" : : "m"(x87_) : "memory"); }
  X87Environment x87_{};
#else
  void SaveX87() {}
  void RestoreX87() {}
#endif

#if defined(__x86_64__) || defined(__i386__)
  void Save() {
    SaveX87();
    mxcsr_ = Mxcsr();
  }
  void Restore() {
    RestoreX87();
    LoadMxcsr(mxcsr_);
  }
  std::uint32_t mxcsr_ = 0;
#else
  void Save() { SaveX87(); }
  void Restore() { RestoreX87(); }
#endif

  bool saved_ = false;
};

}  // namespace diedre::api::detail

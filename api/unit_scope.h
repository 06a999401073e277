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
// extended unit's (numeric::LoadStartupSettings) and the vector unit's
// defaults (SSE on x86, the control register on ARM64: round to nearest,
// every exception masked, no flushing to zero), on which the command's
// double arithmetic relies. On leaving, the caller's
// settings and flags are put back as they were. When the start-up settings
// are in force already (the programs', a worker's), nothing is saved: the
// check is two reads of the units' control and status words.
//
// The results do not depend on it (the command falls back to its procedure
// on a unit it does not recognise); two things do: the speed, since the
// procedure alone is about four times slower, and the caller's settings,
// since a failing command leaves the unit at the start-up settings.
class UnitScope {
 public:
  UnitScope() {
    if (AtStartup()) return;
    Save();
    numeric::LoadStartupSettings();
    LoadVectorDefaults();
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
  using VectorSettings = std::uint32_t;
  static constexpr std::uint32_t kSseDefaults = 0x1F80;
  static constexpr std::uint32_t kSseFlags = 0x3F;
  static VectorSettings ReadVector() {
    std::uint32_t value;
    asm volatile("stmxcsr %0" : "=m"(value));
    return value;
  }
  static void LoadVector(VectorSettings value) { asm volatile("ldmxcsr %0" : : "m"(value) : "memory"); }
  static bool VectorAtDefaults() { return (ReadVector() & ~kSseFlags) == kSseDefaults; }
  static void LoadVectorDefaults() { LoadVector(kSseDefaults); }
#elif defined(__aarch64__)
  // The floating-point control register: 0 is round to nearest, no flushing
  // to zero, no default NaN, no trap; its flags are in another register.
  using VectorSettings = std::uint64_t;
  static VectorSettings ReadVector() {
    std::uint64_t value;
    asm volatile("mrs %0, fpcr" : "=r"(value));
    return value;
  }
  static void LoadVector(VectorSettings value) { asm volatile("msr fpcr, %0" : : "r"(value) : "memory"); }
  static bool VectorAtDefaults() { return ReadVector() == 0; }
  static void LoadVectorDefaults() { LoadVector(0); }
#else
  using VectorSettings = int;
  static VectorSettings ReadVector() { return 0; }
  static void LoadVector(VectorSettings) {}
  static bool VectorAtDefaults() { return true; }
  static void LoadVectorDefaults() {}
#endif

  static bool AtStartup() { return numeric::AtStartupSettings() && VectorAtDefaults(); }

#if defined(__x86_64__) || defined(__i386__)
  // The x87 environment (control, status and tag words, 28 bytes), saved
  // and loaded whole, so that the caller's pending flags come back too. On
  // x86 whatever the engine: the software engine's start-up settings are
  // loaded through <cfenv>, which sets the x87's rounding as well as SSE's.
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

  void Save() {
    SaveX87();
    vector_ = ReadVector();
  }
  void Restore() {
    RestoreX87();
    LoadVector(vector_);
  }
  VectorSettings vector_{};
  bool saved_ = false;
};

}  // namespace diedre::api::detail

/*
 * Turns sweep data into printable text and keeps the running counts of a sweep. The Show functions
 * build strings and leave their input alone, and ShowResult composes its report from the smaller
 * ones. The two tallies are plain counters: Add is called per case while a sweep runs, and Print
 * writes one summary at the end. RecordResult holds the one piece of state kept here, an output
 * file shared by its callers, while Replay reads the run's settings and the running test.
 */
#include "report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sweep_config.h"

namespace sweep {

std::string Show(std::string_view t) {
  std::string out = "\"";
  // The cast to unsigned matters where char is signed: byte 0xC3 would otherwise be negative and
  // print with sign-extended digits. Quotes and backslashes are escaped too, so a bare quote can
  // only be a delimiter.
  auto put = [&](char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F || c == '"' || c == '\\') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    } else {
      out += c;
    }
  };
  if (t.size() <= 120) {
    for (char c : t) put(c);
  } else {
    // The cut counts raw bytes before escaping: a 121-byte text loses its middle 21 bytes, and a
    // multi-byte character at a cut may be split.
    for (char c : t.substr(0, 50)) put(c);
    out += "...";
    for (char c : t.substr(t.size() - 50)) put(c);
  }
  out += '"';
  if (t.size() > 40) out += " (" + std::to_string(t.size()) + " bytes)";
  return out;
}

std::string ShowBytesList(const std::vector<Bytes>& v) {
  std::string s;
  for (const Bytes& b : v) s += "[" + HexBytes(b) + "] ";
  return s;
}

std::string Hex80(const numeric::Extended& x) {
  const numeric::extended::Bits b = x.Bits();
  return reference::HexExtended(b.significand, b.sign_exponent);
}

std::string ShowAtan(const AtanEvent& e) {
  return "atan(q = " + reference::HexExtended(e.q_significand, e.q_sign_exponent) + "): MPFR " +
         reference::HexExtended(e.mpfr_significand, e.mpfr_sign_exponent) + ", FPATAN " +
         reference::HexExtended(e.x87_significand, e.x87_sign_exponent) +
         (e.ulps > 1 ? " (more than one ulp apart)" : " (one ulp apart)");
}

// With a fault, angle and text are ignored; without one, message is.
std::string ShowResult(Fault fault, const std::string& message, const Bytes& angle,
                       const std::string& text, const std::vector<Bytes>& coordinates) {
  std::string s;
  if (fault == Fault::kNone) {
    s = "angle [" + HexBytes(angle) + "] text " + Show(text);
  } else {
    s = std::string(reference::FaultName(fault)) + " " + Show(message);
  }
  s += "\n      coordinates " + ShowBytesList(coordinates);
  return s;
}

// The counters overlap: an event with ulps of 2 raises evaluated, last_bit and beyond_one_ulp
// together.
void AtanTally::Add(const std::vector<AtanEvent>& events) {
  for (const AtanEvent& e : events) {
    ++evaluated;
    if (e.ulps != 0) ++last_bit;
    if (e.ulps > 1) ++beyond_one_ulp;
    if (e.stores_differ) ++store_moved;
  }
}

// The casts match %llu on platforms where std::uint64_t is unsigned long.
void AtanTally::Print(const char* label, std::uint64_t cases, double seconds) const {
  std::printf(
      "[%s] %llu cases in %.2f s; arctangents: %llu evaluated, %llu last-bit differences "
      "of FPATAN (%llu of more than one ulp), %llu of them would move the six-byte store\n",
      label, static_cast<unsigned long long>(cases), seconds,
      static_cast<unsigned long long>(evaluated), static_cast<unsigned long long>(last_bit),
      static_cast<unsigned long long>(beyond_one_ulp), static_cast<unsigned long long>(store_moved));
}

void Outcomes::Add(const reference::Command& m) {
  switch (m.fault) {
    case Fault::kNone:
      // The exact "0" is tested first, as it would otherwise count as fixed.
      if (m.text == "0") {
        ++zero;
      } else if (m.text.find('E') != std::string::npos) {
        ++scientific;
      } else {
        ++fixed;
      }
      break;
    case Fault::kConvert:
      // The conditional picks which counter to increment. The message must not be empty, since
      // front() reads its first character.
      ++(m.message.front() == '\'' ? convert : long_message);
      break;
    case Fault::kOverflow:
      ++overflow;
      break;
    case Fault::kInvalidOp:
      ++invalid;
      break;
    case Fault::kZeroDivide:
      ++zero_divide;
      break;
  }
}

void Outcomes::Print(const char* label) const {
  std::printf(
      "[%s] angles: %llu \"0\", %llu fixed, %llu scientific; messages: %llu conversion, "
      "%llu long-format, %llu overflow, %llu invalid operation, %llu division by zero\n",
      label, static_cast<unsigned long long>(zero), static_cast<unsigned long long>(fixed),
      static_cast<unsigned long long>(scientific), static_cast<unsigned long long>(convert),
      static_cast<unsigned long long>(long_message), static_cast<unsigned long long>(overflow),
      static_cast<unsigned long long>(invalid), static_cast<unsigned long long>(zero_divide));
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The command line that runs the failing sweep again with the same cases.
void RecordResult(const char* label, std::uint64_t i, const std::string& result) {
  // The initializer runs once, on the first call, so "w" empties the file once per process and
  // later calls append. An unset or empty variable, or a failed open, leaves a null pointer and
  // turns recording off.
  static std::FILE* const out = [] {
    const char* path = std::getenv("DIEDRE_SWEEP_RESULTS");
    return path != nullptr && *path != '\0' ? std::fopen(path, "w") : nullptr;
  }();
  if (out != nullptr) {
    std::fprintf(out, "%s %llu %s\n", label, static_cast<unsigned long long>(i), result.c_str());
  }
}

// Call this only while a test is running: current_test_info() is null outside one, and it is
// dereferenced here.
std::string Replay() {
  const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
  char buf[64];
  std::snprintf(buf, sizeof buf, "DIEDRE_SWEEP_SEED=0x%llX DIEDRE_SWEEP_CASES=%llu",
                static_cast<unsigned long long>(sweep::Settings().seed),
                static_cast<unsigned long long>(sweep::Settings().cases));
  return std::string(buf) + " sweep_tests --gtest_filter='" + t->test_suite_name() + "." +
         t->name() + "'";
}

}  // namespace sweep

/* The benchmark's input: seeded lines for diedre-cli, twelve fields separated
 * by ';' with '.' as the decimal point, coordinates of a few units to a few
 * thousands with zero to six decimals, as a drawing or a survey gives them.
 * Written once, in C and C++ alike, for the program that writes the
 * benchmark's file (make_cases.c) and for the tests that measure on its lines
 * how often the fast path's double routines decide
 * (tests/unit/fast_routines_test.cpp). */
#ifndef DIEDRE_BENCH_CLI_CASE_LINES_H
#define DIEDRE_BENCH_CLI_CASE_LINES_H

#include <inttypes.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
#define DIEDRE_CASE_LINES_CAST(type, value) static_cast<type>(value)
#else
#define DIEDRE_CASE_LINES_CAST(type, value) ((type)(value))
#endif

/* The generator's state: every run from CaseLinesStart gives the same lines. */
typedef struct {
  uint64_t state;
} CaseLines;

static inline CaseLines CaseLinesStart(void) {
  CaseLines g = {UINT64_C(0x9E3779B97F4A7C15)};
  return g;
}

static inline uint64_t CaseLinesNext(CaseLines* g) {
  /* splitmix64 */
  uint64_t z = (g->state += UINT64_C(0x9E3779B97F4A7C15));
  z = (z ^ (z >> 30)) * UINT64_C(0xBF58476D1CE4E5B9);
  z = (z ^ (z >> 27)) * UINT64_C(0x94D049BB133111EB);
  return z ^ (z >> 31);
}

/* One coordinate: an integer part below 10^k (k from 1 to 4), an optional
 * sign, and 0 to 6 decimals. Returns its length. */
static inline size_t CaseLinesCoordinate(CaseLines* g, char* out, size_t room) {
  static const uint64_t limits[] = {10, 100, 1000, 10000};
  const uint64_t r = CaseLinesNext(g);
  const uint64_t whole = (r >> 8) % limits[r & 3];
  const int decimals = DIEDRE_CASE_LINES_CAST(int, (r >> 2) % 7);
  const char* sign = ((r >> 5) & 3) == 0 ? "-" : "";
  uint64_t scale = 1;
  uint64_t frac;
  int i;
  if (decimals == 0) {
    return DIEDRE_CASE_LINES_CAST(size_t, snprintf(out, room, "%s%" PRIu64, sign, whole));
  }
  for (i = 0; i < decimals; ++i) scale *= 10;
  frac = CaseLinesNext(g) % scale;
  return DIEDRE_CASE_LINES_CAST(
      size_t, snprintf(out, room, "%s%" PRIu64 ".%0*" PRIu64, sign, whole, decimals, frac));
}

/* One line, its twelve fields and no newline, in `line` (room for 256 bytes
 * is enough). Returns its length. */
static inline size_t CaseLinesLine(CaseLines* g, char* line, size_t room) {
  size_t used = 0;
  int f;
  for (f = 0; f < 12; ++f) {
    if (f > 0) line[used++] = ';';
    used += CaseLinesCoordinate(g, line + used, room - used);
  }
  return used;
}

#undef DIEDRE_CASE_LINES_CAST

#endif

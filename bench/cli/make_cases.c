/* Writes N cases for diedre-cli, one per line, twelve fields separated by
 * ';' with '.' as the decimal point: coordinates of a few units to a few
 * thousands with zero to six decimals, as a drawing or a survey gives them.
 * Seeded, so every run measures the same input. */
#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static uint64_t state = 0x9E3779B97F4A7C15u;

static uint64_t Next(void) {
  /* splitmix64 */
  uint64_t z = (state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

/* One coordinate: an integer part below 10^k (k from 1 to 4), an optional
 * sign, and 0 to 6 decimals. */
static int Coordinate(char* out, size_t room) {
  static const uint64_t limits[] = {10, 100, 1000, 10000};
  const uint64_t r = Next();
  const uint64_t whole = (r >> 8) % limits[r & 3];
  const int decimals = (int)((r >> 2) % 7);
  const char* sign = ((r >> 5) & 3) == 0 ? "-" : "";
  if (decimals == 0) return snprintf(out, room, "%s%" PRIu64, sign, whole);
  uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const uint64_t frac = Next() % scale;
  return snprintf(out, room, "%s%" PRIu64 ".%0*" PRIu64, sign, whole, decimals, frac);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: bench_cli_cases N > cases.csv\n", stderr);
    return 2;
  }
  const long long n = atoll(argv[1]);
  char line[512];
  for (long long i = 0; i < n; ++i) {
    size_t used = 0;
    for (int f = 0; f < 12; ++f) {
      if (f > 0) line[used++] = ';';
      used += (size_t)Coordinate(line + used, sizeof line - used);
    }
    line[used++] = '\n';
    if (fwrite(line, 1, used, stdout) != used) return 1;
  }
  return fclose(stdout) == 0 ? 0 : 1;
}

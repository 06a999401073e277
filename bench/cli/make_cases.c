/* Writes N cases for diedre-cli, one per line (bench/cli/case_lines.h).
 * Seeded, so every run measures the same input. */
#include <stdio.h>
#include <stdlib.h>

#include "bench/cli/case_lines.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: bench_cli_cases N > cases.csv\n", stderr);
    return 2;
  }
  const long long n = atoll(argv[1]);
  CaseLines g = CaseLinesStart();
  char line[512];
  for (long long i = 0; i < n; ++i) {
    size_t used = CaseLinesLine(&g, line, sizeof line - 1);
    line[used++] = '\n';
    if (fwrite(line, 1, used, stdout) != used) return 1;
  }
  return fclose(stdout) == 0 ? 0 : 1;
}

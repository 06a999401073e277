/* The same batch job in plain double: twelve strtod per line, the same
 * vectors, normals and angle with acos, and printf("%.15g"). The yardstick
 * for diedre-cli's throughput. Lines are ';'-separated, '.' as the point. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
  double x, y, z;
} Vec;

static Vec Cross(Vec a, Vec b) {
  Vec r = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  return r;
}

static double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

int main(void) {
  static char line[1 << 16];
  int failed = 0;
  while (fgets(line, sizeof line, stdin) != NULL) {
    double v[12];
    char* p = line;
    int ok = 1;
    for (int i = 0; i < 12 && ok; ++i) {
      char* end;
      v[i] = strtod(p, &end);
      if (end == p || (i < 11 && *end != ';')) ok = 0;
      p = end + 1;
    }
    if (!ok) {
      puts("bad line");
      failed = 1;
      continue;
    }
    const Vec s = {v[9], v[10], v[11]};
    const Vec sa = {v[0] - s.x, v[1] - s.y, v[2] - s.z};
    const Vec sb = {v[3] - s.x, v[4] - s.y, v[5] - s.z};
    const Vec sc = {v[6] - s.x, v[7] - s.y, v[8] - s.z};
    const Vec n1 = Cross(sb, sa);
    const Vec n2 = Cross(sc, sb);
    const double norms = sqrt(Dot(n1, n1)) * sqrt(Dot(n2, n2));
    double angle = 0.0;
    if (norms != 0.0) {
      const double c = Dot(n1, n2) / norms;
      if (c > 1.0 || c < -1.0) {
        puts("Opération flottante incorrecte.");
        failed = 1;
        continue;
      }
      angle = acos(c) * (180.0 / 3.14159265358979323846);
    }
    printf("%.15g\n", angle);
  }
  if (fclose(stdout) != 0) return 2;
  return failed;
}

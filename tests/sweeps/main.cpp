// The sweeps against the model on GNU MPFR.
#include <mpfr.h>

#include "sweep_config.h"

int main(int argc, char** argv) {
  const int rc = sweep::RunSweeps(argc, argv);
  mpfr_free_cache();
  return rc;
}

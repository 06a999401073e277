// The fast paths' sweep against the procedure: no model, so no MPFR.
#include "sweep_config.h"

int main(int argc, char** argv) { return sweep::RunSweeps(argc, argv); }

#include "psf/PsfBench.h"

// No options: every input is a fixed file of the working directory.
int main() { return echo::runPsfBench(); }

/*
 * Passes the command line to run and returns its result.
 */
#include "src/run.h"

int main(int argc, char** argv) { return vornik::run(argc, argv); }

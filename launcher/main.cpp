/*
 * Hands the command line to run_zarn and does nothing else itself.
 */
#include "launcher/entry.h"

int main(int argc, char** argv) { zarn::run_zarn(argc, argv); }

// The three options: --help, -h and --version.
#pragma once

namespace zarn {

// Answers --help, -h or --version as argument 1 and ends with status 0;
// returns for any other command line.
void answer_options(int argc, const char* const argv[]);

}  // namespace zarn

// The command line's options: --help, -h, --version and --list-scripts.
#pragma once

namespace zarn {

// Answers --help, -h, --version or --list-scripts as argument 1 and ends;
// returns for any other command line.
void answer_options(int argc, const char* const argv[]);

}  // namespace zarn

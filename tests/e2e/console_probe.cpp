// A test program that drives the terminal console as told by its arguments:
//   clear | pos ROW COL | text BYTES | line BYTES | raw BYTES | keys N | nap MS
// (raw writes straight to standard output, past the console)
// and then ends with status 0.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <unistd.h>

#include "platform/platform.h"

namespace pf = zarn::platform;

int main(int argc, char** argv) {
    pf::start();
    for (int i = 1; i < argc; ++i) {
        const char* command = argv[i];
        if (std::strcmp(command, "clear") == 0) {
            pf::clear_screen();
        } else if (std::strcmp(command, "pos") == 0 && i + 2 < argc) {
            pf::set_text_position(std::atoi(argv[i + 1]), std::atoi(argv[i + 2]));
            i += 2;
        } else if (std::strcmp(command, "text") == 0 && i + 1 < argc) {
            pf::write_text(argv[++i]);
        } else if (std::strcmp(command, "line") == 0 && i + 1 < argc) {
            pf::write_output_line(argv[++i]);
        } else if (std::strcmp(command, "raw") == 0 && i + 1 < argc) {
            const char* bytes = argv[++i];
            if (write(1, bytes, std::strlen(bytes)) < 0) return 2;
        } else if (std::strcmp(command, "nap") == 0 && i + 1 < argc) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[++i])));
        } else if (std::strcmp(command, "keys") == 0 && i + 1 < argc) {
            const int count = std::atoi(argv[++i]);
            char codes[8 * 64] = "keys:";
            for (int k = 0; k < count && k < 64; ++k) {
                char one[8];
                std::snprintf(one, sizeof one, " %04X", static_cast<unsigned>(pf::read_key()));
                std::strcat(codes, one);
            }
            pf::write_output_line(codes);
        }
    }
    pf::end_program(0);
}

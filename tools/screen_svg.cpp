// Runs zarn on the demo install in a pseudo-terminal read by libvterm and
// draws the 80x25 cells as an SVG picture: a monospace grid, light grey on
// black like the PC screen.
//   screen_svg ZARN DEMO_DIR status|prompt OUT.svg
// The clock is held at a fixed moment with faketime, so pictures repeat.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/e2e/pty_session.h"

namespace {

using zarn::e2e::Launch;
using zarn::e2e::PtySession;
using namespace std::chrono_literals;

// Replaces the three characters that would be read as markup inside a text element; the usage hint
// on the status screen contains angle brackets. Quotes can stay, as the result is not put in an
// attribute. Bytes of multi-byte UTF-8 characters are copied unchanged.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// The picture is 80 * 9 + 16 = 736 wide and 25 * 18 + 16 = 466 high, which leaves a margin of 8 on
// each side.
void draw(const PtySession& screen, const std::string& path) {
    constexpr int cell_width = 9, cell_height = 18, rows = 25, cols = 80;
    std::ofstream svg(path);
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << cols * cell_width + 16 << "\" height=\""
        << rows * cell_height + 16 << "\" font-family=\"DejaVu Sans Mono, Consolas, monospace\" font-size=\"15\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"#000000\"/>\n"
        << "<g fill=\"#AAAAAA\" xml:space=\"preserve\">\n";
    for (int row = 1; row <= rows; ++row) {
        const std::string text = screen.text_at(row, 1, cols);
        if (text.find_first_not_of(' ') == std::string::npos) continue;
        // The baseline lies 5 above the bottom of the cell, so row 1 is at 8 + 18 - 5 = 21. Fixing
        // the length at 720 keeps columns aligned whatever font the viewer picks, and relies on
        // text holding all 80 columns.
        svg << "<text x=\"8\" y=\"" << 8 + row * cell_height - 5 << "\" textLength=\"" << cols * cell_width
            << "\" lengthAdjust=\"spacingAndGlyphs\">" << escaped(text) << "</text>\n";
    }
    svg << "</g>\n</svg>\n";
}

}  // namespace

// Returns 2 when the arguments or the setup are unusable, and 1 when an expected screen does not
// appear in time.
int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: screen_svg ZARN DEMO_DIR status|prompt OUT.svg\n");
        return 2;
    }
    const std::string which = argv[3];
    Launch launch;
    char zarn[4096];
    // Makes the program path absolute, since the session is given DEMO_DIR as its directory and a
    // relative path could stop resolving there.
    if (realpath(argv[1], zarn) == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    std::vector<std::string> faked = zarn::e2e::faketime_environment("@2026-12-22 22:15:07");
    if (faked.empty()) {
        std::fprintf(stderr, "screen_svg: libfaketime is not installed (Debian package faketime)\n");
        return 2;
    }
    // A fixed zone keeps the displayed times independent of the machine that draws the picture.
    faked.push_back("TZ=UTC0");
    launch.argv = {zarn, "LOGON", "6:30"};
    launch.dir = argv[2];
    launch.env = zarn::e2e::test_environment(faked);
    PtySession session(launch);
    const zarn::e2e::FaketimeNames names(session);
    // The faked date is a Tuesday, so its weekday at the clock's place shows that the clock is
    // being painted too.
    const bool up = session.wait_until([&] { return session.text_at(5, 32, 3) == "Tue"; }, 10s);
    if (!up) {
        std::fprintf(stderr, "screen_svg: the status screen did not appear\n%s\n", session.raw().c_str());
        return 1;
    }
    if (which == "prompt") {
        // Escape followed by s is how a terminal sends Alt-S.
        session.send("\x1Bs");
        if (!session.wait_for_text(7, 15, "Script file ???? ", 5s)) return 1;
        // No Enter follows, so the prompt stays open and the picture shows a half-typed name.
        session.send("LOG");
        session.settle(200ms);
    } else {
        session.settle(200ms);
    }
    draw(session, argv[4]);
    // Ctrl-C is sent after drawing, so whatever it does to the screen stays out of the picture.
    session.send("\x03");
    return 0;
}

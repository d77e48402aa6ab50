// The 25x80 console on the terminal, driven with ECMA-48 sequences, and the
// standard-output and standard-error channels.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "platform/core/text_layout.h"
#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

namespace zarn::platform {
namespace {

using layout::Position;

// Bytes gather in pending until a flush; text is where the next character belongs and cursor where
// the terminal's own stands, so a move is sent only when the two differ.
struct Console {
    char pending[4096];
    std::size_t size = 0;
    Position text = {1, 1};
    // Where the terminal's cursor is known to stand; row 0 when unknown.
    Position cursor = {0, 0};
};

Console console;

void put(const char* bytes, std::size_t count) {
    // Makes room by sending what is queued; count itself must not exceed the 4096 bytes of
    // pending, as the copy has no further check.
    if (console.size + count > sizeof console.pending) posix::flush_console();
    std::memcpy(console.pending + console.size, bytes, count);
    console.size += count;
}

void put(const char* text) { put(text, std::strlen(text)); }

void move_cursor(Position to) {
    char sequence[16];
    const int length = std::snprintf(sequence, sizeof sequence, "\x1B[%d;%dH", to.row, to.col);
    put(sequence, static_cast<std::size_t>(length));
    console.cursor = to;
}

// Moves rows 1 to 25 up by one, whatever the height of the terminal.
void scroll_window() {
    char sequence[32];
    const int length = std::snprintf(sequence, sizeof sequence, "\x1B[1;%dr\x1B[%d;1H\x1B[S\x1B[r", layout::rows,
                                     layout::rows);
    put(sequence, static_cast<std::size_t>(length));
    // Resetting the scroll region moves the terminal's cursor, so the next draw has to place it
    // again.
    console.cursor = {0, 0};
}

void draw(Position at, unsigned char byte) {
    // After a glyph at row 3, column 5 the cursor counts as 3,6, so drawing there next sends the
    // glyph alone; after column 80 a move comes first.
    if (!(console.cursor == at)) move_cursor(at);
    char glyph[4];
    put(glyph, layout::glyph_utf8(byte, glyph));
    // At column 80 the terminal holds the cursor in its pending-wrap state.
    console.cursor = at.col < layout::cols ? Position{at.row, at.col + 1} : Position{0, 0};
}

void write_all(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t done = write(fd, bytes, count);
        if (done < 0) {
            if (errno == EINTR) continue;
            return;  // the terminal is gone; nothing more can be shown
        }
        // write may take only part of the bytes; the loop goes on with the rest.
        bytes += done;
        count -= static_cast<std::size_t>(done);
    }
}

}  // namespace

void clear_screen() {
    put("\x1B[H\x1B[2J");
    console.text = {1, 1};
    console.cursor = {1, 1};
    posix::flush_console();
}

void set_text_position(int row, int col) {
    console.text = layout::clamp(row, col);
    move_cursor(console.text);
    posix::flush_console();
}

void write_text(const char* text) {
    Position at = console.text;
    for (const char* c = text; *c != '\0'; ++c) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        const layout::Step step = layout::advance(at, byte);
        if (step.draws) draw(at, byte);
        // When a step both draws and scrolls, the glyph goes out first so that it moves up with
        // its row.
        if (step.scrolls) scroll_window();
        at = step.next;
    }
    console.text = at;
    if (!(console.cursor == at)) move_cursor(at);
    posix::flush_console();
}

void write_output_line(const char* text) {
    // Queued screen bytes go out ahead of the line, and the cursor becomes unknown because
    // standard output may move it on the same terminal.
    posix::release_cursor();
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void report_error(const char* text) {
    // Taken first, since the flushes below can change errno.
    const int cause = errno;
    posix::release_cursor();
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", text, std::strerror(cause));
    std::fflush(stderr);
}

void write_error_line(const char* text) {
    posix::release_cursor();
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
}

namespace posix {

void flush_console() {
    const int fd = terminal_fd();
    if (fd >= 0) write_all(fd, console.pending, console.size);
    // Emptied even when there is no terminal, in which case the queued bytes are dropped.
    console.size = 0;
}

void release_cursor() {
    flush_console();
    console.cursor = {0, 0};
}

}  // namespace posix
}  // namespace zarn::platform

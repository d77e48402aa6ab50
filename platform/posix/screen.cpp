// The 25x80 console on the terminal, driven with ECMA-48 sequences. The
// console keeps the picture it has drawn, so that it can put it back whole,
// and clips it to a smaller window: nothing wraps or scrolls at the window's
// edge.
//
// Output never waits for the terminal. What it does not take at once stays
// queued, in order, and goes out when it has room; when the queue is full,
// later drawing is dropped and the whole picture is painted again once the
// queue has gone out.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/core/text_layout.h"
#include "platform/platform.h"
#include "platform/posix/posix_internal.h"
#include "platform/posix/screen.h"
#include "platform/posix/sequences.h"

namespace zarn::platform {
namespace {

using layout::Position;

constexpr Position unknown_place = {0, 0};

struct Console {
    // Enough for the whole picture in any character set, with room to spare.
    char queue[32768];
    std::size_t size = 0;
    bool lost = false;  // drawing was dropped: the picture goes out whole again
    unsigned char cells[layout::rows][layout::cols];
    Position text = {1, 1};
    Position cursor = {1, 1};       // where standard output and echo appear
    Position drawn = unknown_place;  // where the terminal's cursor is known to stand
    int window_rows = layout::rows;
    int window_cols = layout::cols;
    bool wrap_off = false;
    bool stdout_shows = false;  // standard output is this terminal
    bool stderr_shows = false;
    const posix::GlyphTable* glyphs = nullptr;
};

Console console;

namespace seq = posix::sequences;

constexpr std::size_t wrap_on_size = seq::length(seq::wrap_on);

bool wait_for_room(int fd, std::chrono::nanoseconds deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - posix::monotonic_now());
    if (left.count() <= 0) return false;
    struct pollfd watched = {fd, POLLOUT, 0};
    return poll(&watched, 1, static_cast<int>(left.count())) > 0 && (watched.revents & POLLOUT);
}

// Writes what the terminal takes of the queue, waiting up to patience_ms for
// room; the rest stays queued.
void write_queue(int patience_ms) {
    const int fd = posix::terminal_fd();
    const auto deadline = posix::monotonic_now() + std::chrono::milliseconds(patience_ms);
    std::size_t done = 0;
    while (fd >= 0 && done < console.size) {
        const ssize_t written = write(fd, console.queue + done, console.size - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait_for_room(fd, deadline)) break;
        } else {
            done = console.size;  // the terminal is gone; nothing more can be shown
        }
    }
    if (fd < 0) done = console.size;
    std::memmove(console.queue, console.queue + done, console.size - done);
    console.size -= done;
}

// Room stays at the end of the queue for auto-wrap to come back on.
void emit(const char* bytes, std::size_t count) {
    if (console.lost) return;
    if (console.size + count + wrap_on_size > sizeof console.queue) write_queue(0);
    if (console.size + count + wrap_on_size > sizeof console.queue) {
        console.lost = true;
        return;
    }
    std::memcpy(console.queue + console.size, bytes, count);
    console.size += count;
}

void emit(const char* text) { emit(text, std::strlen(text)); }

void emit_glyph(unsigned char byte) {
    if (console.glyphs != nullptr) {
        const posix::Glyph& glyph = console.glyphs->glyphs[byte];
        emit(glyph.bytes, glyph.size);
        return;
    }
    char utf8[4];
    emit(utf8, layout::glyph_utf8(byte, utf8));
}

void turn_wrap_off() {
    if (console.wrap_off) return;
    posix::note_wrap_off(true);
    posix::note_picture_shown(true);
    emit(seq::wrap_off);
    console.wrap_off = true;
}

// Every write that turned auto-wrap off ends by turning it on: between writes
// the terminal wraps as it found it, whatever becomes of zarn, and handing it
// back takes no write of its own.
void end_write() {
    if (!console.wrap_off) return;
    std::memcpy(console.queue + console.size, seq::wrap_on, wrap_on_size);
    console.size += wrap_on_size;
    console.wrap_off = false;
}

bool window_is_small() {
    return console.window_rows < least_window_rows || console.window_cols < least_window_cols;
}

int picture_rows() {
    const int rows = window_is_small() ? console.window_rows - 1 : console.window_rows;
    return rows < layout::rows ? rows : layout::rows;
}

bool visible(Position at) { return at.row <= picture_rows() && at.col <= console.window_cols; }

void move_to(Position to) {
    if (console.drawn == to) return;
    char sequence[16];
    const int length = std::snprintf(sequence, sizeof sequence, seq::move_format, to.row, to.col);
    emit(sequence, static_cast<std::size_t>(length));
    console.drawn = to;
}

void put_cell(Position at, unsigned char byte) {
    console.cells[at.row - 1][at.col - 1] = byte;
    if (!visible(at)) return;
    turn_wrap_off();
    move_to(at);
    emit_glyph(byte);
    // At the window's last column the cursor stays where it is.
    const bool at_edge = at.col >= console.window_cols || at.col >= layout::cols;
    console.drawn = at_edge ? unknown_place : Position{at.row, at.col + 1};
}

void draw_notice() {
    char notice[64];
    std::snprintf(notice, sizeof notice, "Window %dx%d, ZARN needs %dx%d", console.window_cols, console.window_rows,
                  layout::cols, layout::rows);
    constexpr int longest = sizeof notice - 1;
    notice[console.window_cols < longest ? console.window_cols : longest] = '\0';
    move_to({console.window_rows, 1});
    emit(seq::reverse_video);
    emit(notice);
    emit(seq::normal_video_to_line_end);
    console.drawn = unknown_place;
}

// Puts the terminal's cursor where the picture's stands, or as near as the
// window allows.
void place_cursor() {
    const int rows = picture_rows() > 0 ? picture_rows() : 1;
    const int row = console.cursor.row < rows ? console.cursor.row : rows;
    const int col = console.cursor.col < console.window_cols ? console.cursor.col : console.window_cols;
    move_to({row, col});
}

void paint_row(int row) {
    const int cols = console.window_cols < layout::cols ? console.window_cols : layout::cols;
    int last = cols;
    while (last > 0 && console.cells[row - 1][last - 1] == ' ') --last;
    if (last == 0) return;
    move_to({row, 1});
    for (int col = 1; col <= last; ++col) emit_glyph(console.cells[row - 1][col - 1]);
    console.drawn = unknown_place;
}

void paint_all() {
    turn_wrap_off();
    emit(seq::clear_all);
    console.drawn = {1, 1};
    for (int row = 1; row <= picture_rows(); ++row) paint_row(row);
    if (window_is_small()) draw_notice();
    place_cursor();
}

// Moves rows 1 to 25 up by one, whatever the height of the terminal.
void scroll_picture() {
    std::memmove(console.cells[0], console.cells[1], sizeof console.cells - sizeof console.cells[0]);
    std::memset(console.cells[layout::rows - 1], ' ', sizeof console.cells[0]);
    if (console.window_rows < layout::rows || window_is_small()) {
        paint_all();
        return;
    }
    char sequence[32];
    const int length = std::snprintf(sequence, sizeof sequence, seq::scroll_format, layout::rows,
                                     layout::rows);
    emit(sequence, static_cast<std::size_t>(length));
    console.drawn = unknown_place;
}

// Shows text from at on; a bell sounds only in text at the cursor.
void walk(Position& at, const char* text, bool bells) {
    for (const char* c = text; *c != '\0'; ++c) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (bells && byte == '\a') {
            emit(seq::bell);
            continue;
        }
        const layout::Step step = layout::advance(at, byte);
        if (step.draws) put_cell(at, byte);
        if (step.scrolls) scroll_picture();
        at = step.next;
    }
}

// Ends the write and sends what the terminal takes; once dropped drawing
// has been followed by everything queued before it, the picture goes out
// whole.
void flush(int patience_ms) {
    end_write();
    write_queue(patience_ms);
    if (console.lost && console.size == 0) {
        console.lost = false;
        paint_all();
        end_write();
        write_queue(0);
    }
    // Until the queue is out, the terminal may be in the middle of it, with
    // auto-wrap off.
    posix::note_wrap_off(console.size > 0 || console.lost);
}

void finish() { posix::finish_at_cursor(0); }

void read_window_size() {
    struct winsize size {};
    if (ioctl(posix::terminal_fd(), TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
    console.window_rows = size.ws_row;
    console.window_cols = size.ws_col;
}

}  // namespace

void clear_screen() {
    std::memset(console.cells, ' ', sizeof console.cells);
    turn_wrap_off();
    emit(seq::clear_all);
    console.drawn = {1, 1};
    if (window_is_small()) draw_notice();
    console.text = console.cursor = {1, 1};
    finish();
}

void set_text_position(int row, int col) {
    console.text = console.cursor = layout::clamp(row, col);
    console.drawn = unknown_place;  // sent in any case: a sure place to start from
    finish();
}

void write_text(const char* text) {
    walk(console.text, text, false);
    console.cursor = console.text;
    finish();
}

void redraw_screen() {
    read_window_size();
    // The whole picture supersedes whatever is still queued; the terminal may
    // have stopped in the middle of a sequence of it.
    if (console.size > 0) {
        console.size = 0;
        emit(seq::cancel);
    }
    console.lost = false;
    paint_all();
    flush(0);
}

namespace posix {

void attach_console(const GlyphTable& glyphs) {
    console.glyphs = &glyphs;
    std::memset(console.cells, ' ', sizeof console.cells);
    console.stdout_shows = is_controlling_terminal(1);
    console.stderr_shows = is_controlling_terminal(2);
    read_window_size();
}

void flush_console() { flush(0); }

bool output_waiting() { return console.size > 0 || console.lost; }

void release_console() {
    flush(0);
    if (console.size > 0) {
        // The terminal is someone else's now: what it has not taken is dropped,
        // and it is left out of any sequence and wrapping, if it takes that.
        static constexpr auto last = seq::join(seq::cancel, seq::wrap_on);
        [[maybe_unused]] const ssize_t done = write(terminal_fd(), last.data(), seq::length(last));
        console.size = 0;
    }
    console.lost = false;
    note_wrap_off(false);
    note_picture_shown(false);
    console.drawn = unknown_place;
}

// The picture's side of the channels at the cursor.

void show_at_cursor(const char* text, bool bells) { walk(console.cursor, text, bells); }

void put_at_cursor(unsigned char byte) {
    const layout::Step step = layout::advance(console.cursor, byte == '\n' || byte == '\r' ? ' ' : byte);
    put_cell(console.cursor, byte);
    if (step.scrolls) scroll_picture();
    console.cursor = step.next;
}

bool erase_before_cursor() {
    Position& at = console.cursor;
    if (at.col > 1) {
        --at.col;
    } else if (at.row > 1) {
        at = {at.row - 1, layout::cols};
    } else {
        return false;
    }
    put_cell(at, ' ');
    return true;
}

void finish_at_cursor(int patience_ms) {
    place_cursor();
    flush(patience_ms);
}

void queue_output(const char* bytes, std::size_t count) { emit(bytes, count); }

void send_output(int patience_ms) { flush(patience_ms); }

void leave_line_to_terminal() {
    if (console.cursor.col != 1) emit("\r\n");  // a line of its own
    end_write();
    console.drawn = unknown_place;
}

bool stdout_on_terminal() { return console.stdout_shows; }

bool stderr_on_terminal() { return console.stderr_shows; }

const GlyphTable* terminal_glyphs() { return console.glyphs; }

}  // namespace posix
}  // namespace zarn::platform

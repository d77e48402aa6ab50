// The standard-output and standard-error channels, and the echo of typed
// input. On the controlling terminal they go through the console's queue, in
// the picture, so that they never wait on the terminal for long.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/core/text_layout.h"
#include "platform/platform.h"
#include "platform/posix/screen.h"

namespace zarn::platform {
namespace {

// How long a line that tells the outcome (an error, the abort) may wait for
// a terminal that is taking output, but slowly; one that has stopped taking
// it gets nothing more.
constexpr int line_patience_ms = 500;

// The first errno of a write to standard output that failed, for the answer's
// end to report.
int output_error = 0;

void note_output_result(int flushed) {
    if (flushed != 0 && output_error == 0) output_error = errno;
}

// The patience for a line: none when the terminal has already left output
// waiting.
int line_patience() { return !posix::output_waiting() ? line_patience_ms : 0; }

// Standard error is about to write at the terminal's cursor: it finds the
// terminal wrapping, and the console no longer knows where the cursor is.
void make_way_for_stderr() {
    if (posix::stderr_on_terminal()) posix::leave_line_to_terminal();
}

// Standard error's bytes. On the terminal they go through the console's own
// queue, behind what it has drawn, so that they never wait on the terminal.
void error_bytes(const char* bytes, std::size_t count) {
    if (posix::stderr_on_terminal()) {
        posix::queue_output(bytes, count);
    } else {
        std::fwrite(bytes, 1, count, stderr);
    }
}

void error_text_part(const char* text) { error_bytes(text, std::strlen(text)); }

void end_error_line(int patience_ms) {
    error_bytes("\n", 1);
    if (posix::stderr_on_terminal()) {
        posix::send_output(patience_ms);
    } else {
        std::fflush(stderr);
    }
}

// Starts a line on standard error: the patience it may have, given first.
int begin_error_line() {
    const int patience = line_patience();
    make_way_for_stderr();
    std::fflush(stdout);
    return patience;
}

// One byte of a text that must not reach the terminal raw: its screen symbol.
void error_symbol(unsigned char byte) {
    const posix::GlyphTable* glyphs = posix::terminal_glyphs();
    if (glyphs != nullptr) {
        const posix::Glyph& glyph = glyphs->glyphs[byte];
        error_bytes(glyph.bytes, glyph.size);
        return;
    }
    const char stand_in = layout::is_printable_ascii(byte) ? static_cast<char>(byte) : '?';
    error_bytes(&stand_in, 1);
}

}  // namespace

void write_output_line(const char* text) {
    if (!posix::stdout_on_terminal()) {
        std::fputs(text, stdout);
        std::fputc('\n', stdout);
        note_output_result(std::fflush(stdout));
        return;
    }
    // On the terminal the line is drawn into the picture and goes out with
    // it, through zarn's own descriptor of the same terminal, which never
    // waits for long.
    std::fflush(stdout);
    const int patience = line_patience();
    posix::show_at_cursor(text, true);
    posix::show_at_cursor("\n", true);
    posix::finish_at_cursor(patience);
}

bool flush_output() {
    note_output_result(std::fflush(stdout));
    if (output_error == 0 && !std::ferror(stdout)) return true;
    errno = output_error != 0 ? output_error : EIO;
    return false;
}

void report_error(const char* text) {
    const int cause = errno;
    const int patience = begin_error_line();
    error_text_part(text);
    error_text_part(": ");
    error_text_part(error_text(cause));
    end_error_line(patience);
}

void write_error_line(const char* text) {
    const int patience = begin_error_line();
    error_text_part(text);
    end_error_line(patience);
}

void write_error_parts(const char* before, const char* outside, const char* after) {
    const int patience = begin_error_line();
    error_text_part(before);
    for (const char* c = outside; *c != '\0'; ++c) error_symbol(static_cast<unsigned char>(*c));
    error_text_part(after);
    end_error_line(patience);
}

namespace posix {

void echo_typed(const unsigned char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) put_at_cursor(bytes[i]);
    finish_at_cursor(0);
}

void echo_new_line() {
    show_at_cursor("\n", false);
    finish_at_cursor(0);
}

void echo_erase() {
    if (erase_before_cursor()) finish_at_cursor(0);
}

}  // namespace posix
}  // namespace zarn::platform

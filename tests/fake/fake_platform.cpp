#include "tests/fake/fake_platform.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace zarn::fake {
namespace {

Machine the_machine;

}  // namespace

Machine& machine() { return the_machine; }

void reset() {
    the_machine = Machine{};
    platform::forget_drive_table();
}

int writes_at(int row, int col) {
    int count = 0;
    for (const TextWrite& w : machine().writes) count += w.at == layout::Position{row, col} ? 1 : 0;
    return count;
}

void Screen::clear() {
    std::memset(cells_, ' ', sizeof cells_);
    text = cursor = {1, 1};
}

void Screen::set_text_position(int row, int col) { text = cursor = layout::clamp(row, col); }

void Screen::scroll() {
    std::memmove(cells_[0], cells_[1], sizeof cells_ - sizeof cells_[0]);
    std::memset(cells_[layout::rows - 1], ' ', sizeof cells_[0]);
}

void Screen::write_text(const char* bytes) {
    layout::Position at = text;
    for (const char* c = bytes; *c != '\0'; ++c) {
        const layout::Step step = layout::advance(at, static_cast<unsigned char>(*c));
        if (step.draws) cells_[at.row - 1][at.col - 1] = *c;
        if (step.scrolls) scroll();
        at = step.next;
    }
    text = cursor = at;
}

void Screen::write_at_cursor(const std::string& bytes) {
    for (const char c : bytes) {
        if (c == '\a') {
            ++bells;
            continue;
        }
        // The terminal sends a line feed out as CR LF.
        if (c == '\n') cursor.col = 1;
        const layout::Step step = layout::advance(cursor, static_cast<unsigned char>(c));
        if (step.draws) cells_[cursor.row - 1][cursor.col - 1] = c;
        if (step.scrolls) scroll();
        cursor = step.next;
    }
}

std::string Screen::text_at(int row, int col, int count) const {
    std::string out;
    for (int i = 0; i < count && col + i <= layout::cols; ++i) out += cells_[row - 1][col - 1 + i];
    return out;
}

std::string Screen::row(int row) const {
    std::string out = text_at(row, 1, layout::cols);
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

}  // namespace zarn::fake

namespace zarn::platform {

using fake::machine;

void start() { machine().started = true; }

void clear_screen() { machine().screen.clear(); }

void set_text_position(int row, int col) { machine().screen.set_text_position(row, col); }

void redraw_screen() { ++machine().redraws; }

void write_text(const char* text) {
    machine().writes.push_back({machine().screen.text, text});
    machine().screen.write_text(text);
}

void write_output_line(const char* text) {
    const std::string line = std::string(text) + "\n";
    machine().out += line;
    machine().screen.write_at_cursor(line);
}

bool flush_output() {
    errno = machine().out_error;
    return machine().out_error == 0;
}

void report_error(const char* text) {
    machine().err += std::string(text) + ": " + error_text(errno) + "\n";
}

void write_error_line(const char* text) { machine().err += std::string(text) + "\n"; }

[[noreturn]] void end_program(int status) { throw fake::ProgramEnded{status}; }

namespace {

bool key_due() { return !machine().keys.empty() && machine().keys.front().at <= machine().now; }

// Gives standard input the next typed line when it has nothing left.
bool fill_input() {
    fake::Machine& m = machine();
    m.screens_at_input.push_back(m.screen);
    if (!m.input_buffer.empty()) return true;
    if (m.typed_lines.empty()) return false;
    m.now += m.seconds_per_typed_line;
    m.input_buffer = m.typed_lines.front();
    m.typed_lines.pop_front();
    m.screen.write_at_cursor(m.input_buffer);  // the echo
    return !m.input_buffer.empty();
}

}  // namespace

KeyCode key_ready() { return key_due() ? machine().keys.front().code : 0; }

KeyCode read_key() {
    if (!key_due()) throw fake::ScriptOver{};
    const KeyCode code = machine().keys.front().code;
    machine().keys.pop_front();
    return code;
}

void wait_for_event(ClockReading) {
    fake::Machine& m = machine();
    if (++m.waits > m.max_waits) throw fake::ScriptOver{};
    if (key_due()) return;
    ++m.now;
    if (auto step = m.clock_steps.find(m.now); step != m.clock_steps.end()) {
        m.now = step->second;
        m.clock_steps.erase(step);
    }
    if (auto event = m.on_reaching.find(m.now); event != m.on_reaching.end()) {
        const std::function<void()> action = event->second;
        m.on_reaching.erase(event);
        action();
    }
    if (m.now > m.stop_at) throw fake::ScriptOver{};
}

bool read_line(char* buffer, int limit) {
    ++machine().line_reads;
    if (!fill_input()) return false;
    std::string& in = machine().input_buffer;
    std::size_t n = 0;
    while (n < in.size() && static_cast<int>(n) < limit - 1) {
        if (in[n++] == '\n') break;
    }
    std::memcpy(buffer, in.data(), n);
    buffer[n] = '\0';
    in.erase(0, n);
    return true;
}

int read_char() {
    if (!fill_input()) return -1;
    const unsigned char c = static_cast<unsigned char>(machine().input_buffer[0]);
    machine().input_buffer.erase(0, 1);
    return c;
}

ClockReading clock_now() { return machine().now; }

SleepGuard guard_from_sleep(ClockReading launch, const char* why) {
    machine().guarded_launches.push_back(launch);
    machine().sleep_reasons.push_back(why);
    return machine().sleep_guard;
}

ClockReading time_asleep() { return machine().asleep; }

const char* environment_value(const char* name) {
    const auto found = machine().environment.find(name);
    return found == machine().environment.end() ? nullptr : found->second.c_str();
}

int exec_program(const char* path, const char* const argv[]) {
    machine().exec_paths.push_back(path);
    if (machine().refused_paths.count(path) != 0) return EACCES;
    if (access(path, F_OK) != 0) return errno;
    fake::HostStarted started{path, {}};
    for (const char* const* arg = argv; *arg != nullptr; ++arg) started.argv.push_back(*arg);
    throw started;
}

void write_error_parts(const char* before, const char* outside, const char* after) {
    machine().err += std::string(before) + outside + after + "\n";
}

}  // namespace zarn::platform

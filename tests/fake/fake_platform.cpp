/*
 * Implements the platform functions on one global Machine, which a test fills with a script
 * beforehand and inspects afterwards. Output goes to captured strings and a screen model, input
 * comes from queues, and time moves only when the code waits, when a typed line is taken, or when
 * a test sets it. Calls that would not return, such as ending the program or starting another,
 * throw instead, so control comes back to the test. File questions are answered from the machine's
 * file tree, with errno values standing for failures.
 */
#include "tests/fake/fake_platform.h"

#include <cerrno>
#include <cstring>

#include "platform/core/exec_formats.h"
#include "platform/core/path_list.h"

namespace zarn::fake {
namespace {

Machine the_machine;

}  // namespace

Machine& machine() { return the_machine; }

void reset() { the_machine = Machine{}; }

// Everything but the files and the environment returns to its default, including the clock, the
// queued keys and the captured output. The current folder is part of the files, so it is kept as
// well.
void fresh_run() {
    Machine fresh;
    fresh.files = std::move(the_machine.files);
    fresh.environment = std::move(the_machine.environment);
    the_machine = std::move(fresh);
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
    // The regions overlap, so this must be memmove: every row but the first moves up by one, and
    // the last is then blanked.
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
    // The cursor follows positioned text, but write_at_cursor() leaves the text position alone, so
    // the next write_text() goes on from where the last one ended.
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

// Stops at the right edge rather than running into the next row. The row and column must be on the
// screen, as they index the cells unchecked.
std::string Screen::text_at(int row, int col, int count) const {
    std::string out;
    for (int i = 0; i < count && col + i <= layout::cols; ++i) out += cells_[row - 1][col - 1 + i];
    return out;
}

std::string Screen::row(int row) const {
    std::string out = text_at(row, 1, layout::cols);
    // On a blank row the search gives npos, and npos + 1 is 0, so the whole row is erased.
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
    // Recorded before the screen is written, since writing moves the text position that
    // writes_at() later compares.
    machine().writes.push_back({machine().screen.text, text});
    machine().screen.write_text(text);
}

void write_output_line(const char* text) {
    const std::string line = std::string(text) + "\n";
    machine().out += line;
    machine().screen.write_at_cursor(line);
}

bool flush_output() {
    // An output failure shows only here, as write_output_line() captures its text regardless.
    // errno is left for report_error() to turn into words.
    errno = machine().out_error;
    return machine().out_error == 0;
}

void report_error(const char* text) {
    machine().err += std::string(text) + ": " + error_text(errno) + "\n";
}

void write_error_line(const char* text) { machine().err += std::string(text) + "\n"; }

[[noreturn]] void end_program(int status) { throw fake::ProgramEnded{status}; }

namespace {

// Only the front key counts: a later one stays behind it even if its own time has come.
bool key_due() { return !machine().keys.empty() && machine().keys.front().at <= machine().now; }

// Gives standard input the next typed line when it has nothing left.
bool fill_input() {
    fake::Machine& m = machine();
    // Taken on each read, even when typed text is left over, and before the echo changes the
    // screen.
    m.screens_at_input.push_back(m.screen);
    if (!m.input_buffer.empty()) return true;
    if (m.typed_lines.empty()) return false;
    // The clock jumps here without looking at clock_steps or on_reaching; only wait_for_event()
    // does that.
    m.now += m.seconds_per_typed_line;
    m.input_buffer = m.typed_lines.front();
    m.typed_lines.pop_front();
    m.screen.write_at_cursor(m.input_buffer);  // the echo
    return !m.input_buffer.empty();
}

}  // namespace

KeyCode key_ready() { return key_due() ? machine().keys.front().code : 0; }

KeyCode read_key() {
    // With no key due a real read would block for good, so the script ends instead.
    if (!key_due()) throw fake::ScriptOver{};
    const KeyCode code = machine().keys.front().code;
    machine().keys.pop_front();
    return code;
}

// One wait is one second, unless a key is due, when no time passes. The clock is stepped before
// events are looked up: if reaching 101 steps it to 500, an event set for 500 runs now and one for
// 101 does not.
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
        // Copied and erased before it runs, so the action may itself change on_reaching.
        const std::function<void()> action = event->second;
        m.on_reaching.erase(event);
        action();
    }
    // The reading stop_at itself is still allowed: with stop_at 100, the wait that brings the
    // clock to 101 ends the script, after any event set for 101 has run.
    if (m.now > m.stop_at) throw fake::ScriptOver{};
}

bool read_line(char* buffer, int limit) {
    ++machine().line_reads;
    if (!fill_input()) return false;
    std::string& in = machine().input_buffer;
    std::size_t n = 0;
    // One place is kept for the closing NUL, so limit must be at least 1. With limit 3, "abc\n"
    // gives "ab", and "c\n" stays for the next read.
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
    // Unsigned, so that a byte of 0xFF comes back as 255 and not as the -1 that means the end.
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

// Returns only on failure, with an errno value; success is the throw at the end. The path is
// recorded first, so refused and missing ones are listed too. The file's mode and kind are not
// looked at.
int exec_program(const char* path, const char* const argv[]) {
    machine().exec_paths.push_back(path);
    if (machine().refused_paths.count(path) != 0) return EACCES;
    const fake::Found found = machine().files.find(path);
    if (found.error != 0) return found.error;
    fake::HostStarted started{path, {}};
    for (const char* const* arg = argv; *arg != nullptr; ++arg) started.argv.push_back(*arg);
    throw started;
}

void write_error_parts(const char* before, const char* outside, const char* after) {
    machine().err += std::string(before) + outside + after + "\n";
}

}  // namespace zarn::platform

// The file tree.
namespace zarn::platform {
namespace {

using fake::Found;
using fake::Node;

const fake::Files& files() { return machine().files; }

bool readable(const Node& node) { return (node.mode & 0400) != 0; }
bool executable(const Node& node) { return (node.mode & 0100) != 0; }

}  // namespace

bool current_directory(char* buffer, std::size_t size) {
    const std::string& cwd = files().cwd;
    // The closing NUL needs room too: "/ab" fits a buffer of 4 but not one of 3.
    if (cwd.size() >= size) return false;
    std::memcpy(buffer, cwd.c_str(), cwd.size() + 1);
    return true;
}

bool path_exists(const char* path) { return files().find(path).error == 0; }

bool can_open_for_reading(const char* path) {
    const Found found = files().find(path);
    return found.error == 0 && found.node->kind != Node::Kind::folder && readable(*found.node);
}

PathFacts path_facts(const char* path) {
    const Found found = files().find(path);
    if (found.error != 0) return {};
    const Node::Kind kind = found.node->kind;
    return {kind == Node::Kind::folder ? PathKind::folder
            : kind == Node::Kind::file ? PathKind::regular
                                       : PathKind::other,
            found.node->modified};
}

bool list_folder(const char* dir, void (*visit)(const char* name, void* context), void* context) {
    const Found found = files().find(dir);
    if (found.error != 0 || found.node->kind != Node::Kind::folder) return false;
    // The resolved path is passed on, so a link to a folder lists the folder it leads to.
    for (const std::string& name : files().names_in(found.path)) visit(name.c_str(), context);
    return true;
}

// An open file: what of its bytes has been read, and how far.
struct TextFile {
    // Points into the file tree, so the file must not be removed while it is open.
    const Node* node;
    std::uint64_t next = 0;  // the offset of the bytes after those held
    std::string held;
    std::size_t at = 0;
    // The next byte, or -1 at the end.
    int peek() {
        if (at == held.size()) {
            // Refills only once all held bytes are used, so a byte copied from held must be saved
            // before the next peek().
            held = machine().files.read(*node, next, 1 << 16);
            next += held.size();
            at = 0;
        }
        return at < held.size() ? static_cast<unsigned char>(held[at]) : -1;
    }
};
struct DataFile {
    const Node* node;
    std::uint64_t at = 0;
};

TextFile* open_text_file(const char* name) {
    const Found found = files().find(name);
    if (found.error != 0) {
        // A path that runs through something other than a folder is reported as simply missing.
        errno = found.error == ENOTDIR ? ENOENT : found.error;
        return nullptr;
    }
    if (found.node->kind != Node::Kind::file) {
        errno = found.node->kind == Node::Kind::folder ? EISDIR : error_not_regular_file;
        return nullptr;
    }
    if (!readable(*found.node)) {
        errno = EACCES;
        return nullptr;
    }
    TextFile* file = new TextFile;
    file->node = found.node;
    return file;
}

bool read_piece(TextFile* file, char* buffer, int size) {
    int length = 0;
    // CR LF is LF, and Ctrl-Z ends the file for this read and every later one.
    while (length < size - 1 && file->peek() >= 0 && file->peek() != 0x1A) {
        const char c = static_cast<char>(file->peek());
        ++file->at;
        // peek() may refill here, so a CR at the end of one block still meets the LF that begins
        // the next. A CR without an LF after it is kept.
        if (c == '\r' && file->peek() == '\n') continue;
        buffer[length++] = c;
        if (c == '\n') break;
    }
    buffer[length] = '\0';
    return length > 0;
}

void close_text_file(TextFile* file) { delete file; }

DataFile* open_data_file(const char* name) {
    const Found found = files().find(name);
    if (found.error != 0 || found.node->kind != Node::Kind::file || !readable(*found.node)) return nullptr;
    return new DataFile{found.node};
}

// Bytes come unchanged, with no NUL added; a result of 0 means the end.
std::size_t read_data(DataFile* file, char* buffer, std::size_t size) {
    const std::string bytes = files().read(*file->node, file->at, size);
    bytes.copy(buffer, bytes.size());
    file->at += bytes.size();
    return bytes.size();
}

void close_data_file(DataFile* file) { delete file; }

namespace {

void cannot_run(FileFacts& facts, int error) {
    facts.kind = FileKind::not_runnable;
    facts.error = error;
}

// What the system would make of a file that is there, as a user not root.
void classify(const Found& found, FileFacts& facts) {
    if (found.error != 0) return cannot_run(facts, found.error);
    const Node& node = *found.node;
    if (node.kind == Node::Kind::folder) return cannot_run(facts, EISDIR);
    if (node.kind != Node::Kind::file) return cannot_run(facts, EACCES);
    const std::string head = readable(node) ? files().read(node, 0, 256) : "";
    // Tested before the execute permission, so a DOS program is recognised without it, but only
    // when it can be read.
    if (readable(node) && head.size() >= 2 && (head.compare(0, 2, "MZ") == 0 || head.compare(0, 2, "ZM") == 0)) {
        facts.kind = FileKind::dos;
        return;
    }
    if (!executable(node)) return cannot_run(facts, EACCES);
    facts.kind = FileKind::native;
    // A file that may be run but not read stays native, with no format judged from its bytes.
    if (!readable(node)) return;
    if (head.size() >= 2 && head[0] == '#' && head[1] == '!') {
        char interpreter[platform::max_path];
        const bool named = exec_formats::interpreter_of(head.data(), head.size(), interpreter, sizeof interpreter);
        // The empty path makes find() fail with ENOENT, so program never has a node unless an
        // interpreter was named and found.
        const Found program = files().find(named ? interpreter : "");
        facts.kind = FileKind::script;
        if (!named || program.error != 0 || !executable(*program.node)) {
            // Replaces the script kind just set. An interpreter that exists but may not be
            // executed also gives ENOENT, and no_interpreter tells this from a missing file.
            cannot_run(facts, ENOENT);
            facts.no_interpreter = true;
        }
        return;
    }
    facts.format = exec_formats::judge(reinterpret_cast<const unsigned char*>(head.data()), head.size(),
                                       machine().cpu.c_str());
}

}  // namespace

void examine_file(const char* path, FileFacts& facts) {
    facts = FileFacts{};
    // The last link is not followed here, so a path with nothing there leaves the default facts,
    // while a link leading nowhere goes on to classify() and becomes not runnable with ENOENT.
    if (files().find(path, false).error != 0) return;
    if (std::strlen(path) >= sizeof facts.path) return cannot_run(facts, ENAMETOOLONG);
    std::strcpy(facts.path, path);
    classify(files().find(path), facts);
}

bool resolve_path(const char* path, char* out, std::size_t size) {
    const Found found = files().find(path);
    // On failure out is left untouched; size must also cover the closing NUL.
    if (found.error != 0 || found.path.size() >= size) return false;
    std::memcpy(out, found.path.c_str(), found.path.size() + 1);
    return true;
}

bool search_path(const char* name, bool (*look)(const char* candidate, void* context), void* context) {
    // PATH comes from the scripted environment, and is passed as null when the test has not set
    // it.
    return path_list::search(environment_value("PATH"), name, look, context);
}

}  // namespace zarn::platform

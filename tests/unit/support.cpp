/*
 * Sets up a fake machine for a test and turns the exceptions by which the fake ends launcher code
 * into plain Outcome values. TempDir resets the machine and enters a new directory, Install adds
 * the program, its configuration and scripts, and run or run_zarn then executes the code. The
 * DosInstall returned by dos is shared by the whole process, so TempDir has to clear what it
 * remembers.
 */
#include "tests/unit/support.h"

#include <cstdlib>
#include <ctime>

#include "launcher/entry.h"

namespace zarn::test {

std::int64_t utc(int year, unsigned month, unsigned day, int hour, int minute, int second) {
    using namespace std::chrono;
    const sys_days date{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
    // The LL factor makes the sum 64 bits wide. For 1970-01-02 01:00 it gives 1 * 86400 + 3600 =
    // 90000.
    return date.time_since_epoch().count() * 86400LL + hour * 3600 + minute * 60 + second;
}

void use_zone(const char* tz) {
    setenv("TZ", tz, 1);
    // Has the C library take up the new TZ value for later local time conversions.
    tzset();
}

DosInstall& dos() {
    static DosInstall install;
    return install;
}

fake::Files& files() { return fake::machine().files; }

void go_to(const std::string& dir) { ASSERT_TRUE(files().change_dir(dir)) << dir; }

TempDir::TempDir() {
    static int made = 0;
    // The reset must come before the files are written, or it would discard them.
    fake::reset();
    path_ = "/tmp/zarn-test-" + std::to_string(++made);
    files().write("/bin/sh", "\x7F" "ELF", 0755);
    files().make_dir(path_);
    files().change_dir(path_);
    forget_dos_install(dos());  // the drive of the current directory is another
}

void TempDir::write(const std::string& name, const std::string& content) const {
    files().write(path_ + "/" + name, content);
}

void TempDir::write_program(const std::string& name, const std::string& content) const {
    files().write(path_ + "/" + name, content, 0755);
}

void TempDir::make_dir(const std::string& name) const { files().make_dir(path_ + "/" + name); }

// An exception of another type is not caught and reaches the test framework. Status stays -1
// unless the program ended with one.
Outcome run(const std::function<void()>& body) {
    Outcome outcome;
    try {
        body();
    } catch (const fake::ProgramEnded& end) {
        outcome.kind = Outcome::Kind::ended;
        outcome.status = end.status;
    } catch (const fake::HostStarted& host) {
        outcome.kind = Outcome::Kind::host_started;
        outcome.host = host;
    } catch (const fake::ScriptOver&) {
        outcome.kind = Outcome::Kind::script_over;
    }
    return outcome;
}

Outcome run_zarn(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"zarn"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    // The count leaves out the closing null pointer: one argument gives three elements and a count
    // of 2. The pointers borrow from args, which outlives the call.
    return run([&] { zarn::run_zarn(static_cast<int>(argv.size()) - 1, argv.data()); });
}

Install::Install(const std::string& cnf, const std::vector<std::string>& scripts) {
    write_program("telix.exe");
    write("telix.cnf", cnf);
    for (const std::string& s : scripts) write("scripts/" + s + ".slc", "");
}

}  // namespace zarn::test

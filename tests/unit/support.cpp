#include "tests/unit/support.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "launcher/entry.h"

namespace zarn::test {

std::int64_t utc(int year, unsigned month, unsigned day, int hour, int minute, int second) {
    using namespace std::chrono;
    const sys_days date{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
    return date.time_since_epoch().count() * 86400LL + hour * 3600 + minute * 60 + second;
}

void use_zone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
}

TempDir::TempDir() {
    char pattern[] = "/tmp/zarn-test-XXXXXX";
    path_ = mkdtemp(pattern);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    platform::forget_drive_table();  // the drive of the current directory is another
}

TempDir::~TempDir() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& content) const {
    const std::filesystem::path file = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

void TempDir::write_program(const std::string& name, const std::string& content) const {
    write(name, content);
    std::filesystem::permissions(std::filesystem::path(path_) / name, std::filesystem::perms(0755));
}

void TempDir::make_dir(const std::string& name) const {
    std::filesystem::create_directories(std::filesystem::path(path_) / name);
}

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
    return run([&] { zarn::run_zarn(static_cast<int>(argv.size()) - 1, argv.data()); });
}

Install::Install(const std::string& cnf, const std::vector<std::string>& scripts) {
    fake::reset();
    write_program("telix.exe");
    write("telix.cnf", cnf);
    for (const std::string& s : scripts) write("scripts/" + s + ".slc", "");
}

}  // namespace zarn::test

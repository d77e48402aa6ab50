// Helpers for the tests that run launcher code on the fake platform.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "launcher/dos_install.h"
#include "tests/common/zones.h"
#include "tests/fake/fake_platform.h"

namespace zarn::test {

// Seconds since 1970 of a date and time counted as UTC.
std::int64_t utc(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0);

using test_zones::new_york;

// Sets TZ for the process.
void use_zone(const char* tz);

// The DOS naming of the install that tests calling the launcher's modules
// directly hand them, forgotten with each fresh directory.
DosInstall& dos();

// A fresh fake machine with a fresh directory of its file tree, current;
// /bin/sh is there, for "#!" scripts.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // Writes a file below the directory, making the folders it needs.
    void write(const std::string& name, const std::string& content) const;
    void make_dir(const std::string& name) const;
    // Writes a file that may be run: a shell script by default.
    void write_program(const std::string& name, const std::string& content = "#!/bin/sh\n") const;

private:
    std::string path_;
};

// The fake machine's file tree.
fake::Files& files();
// Makes dir the current directory.
void go_to(const std::string& dir);

// How a run of launcher code ended on the fake platform.
struct Outcome {
    enum class Kind { returned, ended, host_started, script_over } kind = Kind::returned;
    int status = -1;
    fake::HostStarted host;
};

// Runs body, catching the ways the fake ends it.
Outcome run(const std::function<void()>& body);

// Runs zarn with the given arguments after the program name.
Outcome run_zarn(const std::vector<std::string>& args);

// A directory holding telix.exe, telix.cnf with the given scriptdir line, and
// the scripts named; the fake platform is reset, and runs in it.
class Install : public TempDir {
public:
    explicit Install(const std::string& cnf = "scriptdir \"scripts/\"\n", const std::vector<std::string>& scripts = {"LOGON"});
};

}  // namespace zarn::test

// Helpers for the end-to-end tests: installs in temporary directories and
// launches of the real binaries.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "launcher/status_screen.h"
#include "tests/e2e/pty_session.h"

namespace zarn::e2e {

// A temporary directory laid out like a Telix install: the stand-in host as
// telix.exe, telix.cnf, and scripts/LOGON.slc.
class Install {
public:
    explicit Install(const std::string& cnf = "scriptdir \"scripts/\"\n");
    ~Install();
    Install(const Install&) = delete;
    Install& operator=(const Install&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& content, unsigned mode = 0644) const;
    void remove(const std::string& name) const;
    // Puts the stand-in host at name.
    void put_host(const std::string& name) const;
    std::string read(const std::string& name) const;

private:
    std::string path_;
};

// zarn with args, run in dir with the test environment and extras.
Launch zarn_in(const std::string& dir, const std::vector<std::string>& args,
               const std::vector<std::string>& extra_env = {});

// Whether zarn's output, which turns auto-wrap off while it draws, last
// turned it on again.
bool wrap_restored(const std::string& raw);

// A launch a few seconds away: a zone whose offset puts the start of a local
// minute lead - 1 to lead seconds from now, and that minute as "h:mm".
struct QuickLaunch {
    std::string tz;    // the zone, for TZ
    std::string text;  // the launch time, for the command line
    time_t second;     // the launch moment
    int hour;
    int minute;
};
QuickLaunch quick_launch(int lead);

// Makes launch run as the user nobody when the tests run as root, from a
// copy of zarn beside the install's files, whose folder then has folder_mode;
// false when there is no such user.
bool run_as_nobody(Launch& launch, const Install& install, unsigned folder_mode);

// The start time host.log records, in seconds, or -1 when it records none.
double host_started(const std::string& log);

// The status screen's line of what guards the launch from sleep in the test
// environment, which has no bus: the alarm clock when root, else nothing.
inline constexpr int sleep_row = status_layout::sleep_row;
std::string expected_sleep_line();

// Whether the status screen is up: the clock's label and the running clock.
bool status_screen_up(const PtySession& s);
// Whether the status screen is up with its labels and the whole start of its
// keys line painted, as after a repaint.
bool status_screen_painted(const PtySession& s);

// Makes the tests' zone the local one of this process, as zarn has it.
void use_tests_zone();

// The local wall-clock time minutes from now as "hh:mm", in the tests' zone.
std::string clock_in(int minutes);

}  // namespace zarn::e2e

/*
 * Builds the throwaway installs and launch descriptions that the end-to-end tests run zarn with,
 * and reads back what the runs leave behind. An Install owns a temporary directory from
 * construction to destruction; zarn_in() turns that directory and some arguments into a Launch,
 * which run_as_nobody() may then alter before a PtySession starts it. Launch times come from
 * quick_launch(), which bends the zone so that a minute starts within seconds, or from clock_in(),
 * which uses the tests' fixed zone. The remaining functions judge the screen, the raw output or
 * the host's log.
 */
#include "tests/e2e/support.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <pwd.h>
#include <unistd.h>

#include "tests/common/zones.h"

namespace zarn::e2e {

namespace fs = std::filesystem;

Install::Install(const std::string& cnf) {
    // A writable array, since mkdtemp puts the final name in place of the X's.
    char pattern[] = "/tmp/zarn-e2e-XXXXXX";
    path_ = mkdtemp(pattern);
    put_host("telix.exe");
    write("telix.cnf", cnf);
    write("scripts/LOGON.slc", "");
}

Install::~Install() {
    // With an error code remove_all reports failures instead of throwing, which a destructor must
    // not do.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void Install::write(const std::string& name, const std::string& content, unsigned mode) const {
    const fs::path target = fs::path(path_) / name;
    fs::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << content;
    // Set after the temporary stream has closed, so a new file can be written even when its final
    // mode forbids writing.
    fs::permissions(target, static_cast<fs::perms>(mode));
}

void Install::remove(const std::string& name) const { fs::remove(fs::path(path_) / name); }

void Install::put_host(const std::string& name) const {
    const fs::path target = fs::path(path_) / name;
    fs::create_directories(target.parent_path());
    fs::copy_file(FAKE_TELIX, target, fs::copy_options::overwrite_existing);
}

std::string Install::read(const std::string& name) const {
    // A file that does not exist reads as an empty string, so tests can poll for host.log before
    // the host has written it.
    std::ifstream in(fs::path(path_) / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Launch zarn_in(const std::string& dir, const std::vector<std::string>& args, const std::vector<std::string>& extra_env) {
    Launch launch;
    launch.argv = {ZARN_BINARY};
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.dir = dir;
    launch.env = test_environment(extra_env);
    return launch;
}

bool wrap_restored(const std::string& raw) {
    // Compares the last of each sequence: output that never turned wrapping off passes, and
    // otherwise the last "on" must follow the last "off".
    const std::size_t off = raw.rfind("\x1B[?7l");
    const std::size_t on = raw.rfind("\x1B[?7h");
    return off == std::string::npos || (on != std::string::npos && on > off);
}

QuickLaunch quick_launch(int lead) {
    QuickLaunch q;
    q.second = time(nullptr) + lead;
    // If q.second is 47 s into a UTC minute, offset is 13. A zone 13 s ahead of UTC then shows a
    // full minute exactly at q.second. At 0 s the outer remainder turns 60 into 0.
    const int offset = static_cast<int>((60 - q.second % 60) % 60);
    const time_t local = q.second + offset;
    struct tm t {};
    gmtime_r(&local, &t);
    q.hour = t.tm_hour;
    q.minute = t.tm_min;
    char tz[24], text[8];
    std::snprintf(tz, sizeof tz, "ZZZ-0:00:%02d", offset);  // '-' puts the zone east of UTC
    std::snprintf(text, sizeof text, "%d:%02d", q.hour, q.minute);
    q.tz = tz;
    q.text = text;
    return q;
}

bool run_as_nobody(Launch& launch, const Install& install, unsigned folder_mode) {
    // Without root the tests are already unprivileged, so the launch stays as it was and uses the
    // built binary in place.
    if (geteuid() != 0) return true;
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) return false;
    launch.run_as_uid = nobody->pw_uid;
    launch.run_as_gid = nobody->pw_gid;
    fs::permissions(install.path(), static_cast<fs::perms>(folder_mode));
    // A copy beside the files, so that the user can reach it wherever the build is.
    fs::copy_file(ZARN_BINARY, install.file("zarn"));
    fs::permissions(install.file("zarn"), static_cast<fs::perms>(0755));
    // Only the program is replaced and the arguments stay, so argv[0] has to be zarn itself, as
    // zarn_in() sets it.
    launch.argv[0] = install.file("zarn");
    return true;
}

double host_started(const std::string& log) {
    const std::size_t at = log.find("started=");
    return at == std::string::npos ? -1 : std::stod(log.substr(at + 8));
}

std::string expected_sleep_line() {
    return geteuid() == 0 ? "The machine wakes from sleep for the launch"
                          : "Warning: the machine may sleep through the launch; keep it awake";
}

bool status_screen_up(const PtySession& s) {
    namespace at = status_layout;
    // The keys line is drawn before the labels, and the labels stay in a
    // window too small for the keys line.
    return s.text_at(at::clock_row, at::label_col, 16) == "Current time ..." &&
           s.text_at(at::clock_row, at::value_col, 3) != "   ";
}

bool status_screen_painted(const PtySession& s) {
    namespace at = status_layout;
    return status_screen_up(s) && s.text_at(at::keys_row, at::keys_col, 11) == "ESC - abort" &&
           s.text_at(at::launch_row, at::label_col, 17) == "Launch time .... ";
}

void use_tests_zone() {
    setenv("TZ", test_zones::new_york, 1);
    // localtime_r need not look at TZ again by itself, so the change is made effective here.
    tzset();
}

std::string clock_in(int minutes) {
    use_tests_zone();
    // The seconds are dropped below, so the moment comes up to 59 s early: clock_in(2) at 10:00:30
    // gives "10:02", 90 s ahead.
    const time_t then = time(nullptr) + minutes * 60;
    struct tm local {};
    localtime_r(&then, &local);
    char text[8];
    std::snprintf(text, sizeof text, "%d:%02d", local.tm_hour, local.tm_min);
    return text;
}

}  // namespace zarn::e2e

/*
 * Builds the launch of zarn in an install's folder, with an environment fixed here, and starts it
 * in a pseudo-terminal with its due time two hours off, so that it can be measured while it waits.
 */
#include "bench/zarn_session.h"

#include "bench/zones.h"

namespace zarn::bench {

e2e::Launch zarn_program(const Install& install, const std::vector<std::string>& args, const std::string& tz) {
    e2e::Launch launch;
    launch.argv = {ZARN_BINARY};
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.dir = install.path();
    launch.env = {"TERM=xterm-256color", "TZ=" + tz, "PATH=/usr/bin:/bin", "HOME=/tmp"};
    return launch;
}

e2e::Launch zarn_due_later(const Install& install) {
    // The time is worked out for offset 0, so it must change together with the zone "UTC0".
    return zarn_program(install, {"LOGON", wall_clock_in(120, 0)}, "UTC0");
}

bool status_screen_complete(const e2e::PtySession& s) {
    return e2e::status_screen_painted(s) && s.text_at(7, 32, 7) == "scripts";
}

std::unique_ptr<e2e::PtySession> waiting_zarn(const Install& install, std::chrono::milliseconds deadline) {
    auto s = std::make_unique<e2e::PtySession>(zarn_due_later(install));
    s->wait_until([&] { return status_screen_complete(*s); }, deadline);
    return s;
}

}  // namespace zarn::bench

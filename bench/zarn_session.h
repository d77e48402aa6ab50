// zarn in a pseudo-terminal, as every measurement of it starts it.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/install.h"
#include "tests/e2e/pty_session.h"

namespace zarn::bench {

using namespace std::chrono_literals;

// zarn with args, in install, in the time zone tz.
e2e::Launch zarn_program(const Install& install, const std::vector<std::string>& args, const std::string& tz);

// zarn due two hours from now, in UTC.
e2e::Launch zarn_due_later(const Install& install);

// Whether the status screen stands whole: the abort line, a clock and the script directory.
bool status_screen_complete(const e2e::PtySession& s);

// zarn due two hours from now, once its status screen stands whole.
std::unique_ptr<e2e::PtySession> waiting_zarn(const Install& install, std::chrono::milliseconds deadline = 10s);

}  // namespace zarn::bench

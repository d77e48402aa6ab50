// The Telix install of a measurement: the end-to-end tests' own, the
// stand-in host as telix.exe, telix.cnf and scripts/LOGON.slc.
#pragma once

#include <optional>
#include <string>

#include "tests/e2e/support.h"

namespace zarn::bench {

using e2e::Install;

// The telix.cnf of a plain install: only the script directory.
inline constexpr const char* plain_cnf = "scriptdir \"scripts/\"\n";

// When the host started, from its log; nullopt when it has not.
inline std::optional<double> host_started(const Install& install) {
    const double started = e2e::host_started(install.read("host.log"));
    if (started < 0) return std::nullopt;
    return started;
}

}  // namespace zarn::bench

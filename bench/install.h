// A Telix install for one measurement: the stand-in host as telix.exe,
// telix.cnf and one script, in a directory of its own that goes with it.
#pragma once

#include <optional>
#include <string>

namespace zarn::bench {

// The telix.cnf of a plain install: only the script directory.
inline constexpr const char* plain_cnf = "scriptdir \"scripts/\"\n";

struct Install {
    // Makes the directory with telix.cnf holding cnf.
    explicit Install(const std::string& cnf = plain_cnf);
    ~Install();
    Install(const Install&) = delete;
    Install& operator=(const Install&) = delete;
    // When the host started, from its log; nullopt when it has not.
    std::optional<double> host_started() const;
    std::string path;
};

}  // namespace zarn::bench

/*
 * Builds a throwaway install directory under /tmp on construction and deletes it on destruction;
 * in between, the host's start time is read back from host.log inside it.
 */
#include "bench/install.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zarn::bench {

namespace fs = std::filesystem;

Install::Install(const std::string& cnf) {
    char pattern[] = "/tmp/zarn-bench-XXXXXX";
    path = mkdtemp(pattern);
    fs::copy_file(FAKE_TELIX, path + "/telix.exe");
    fs::create_directories(path + "/scripts");
    std::ofstream(path + "/scripts/LOGON.slc");
    std::ofstream(path + "/telix.cnf", std::ios::binary) << cnf;
}

Install::~Install() {
    // Taking an error_code keeps remove_all from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

std::optional<double> Install::host_started() const {
    std::ifstream log(path + "/host.log");
    std::string line;
    // The first matching line wins: "started=12.5" gives 12.5.
    while (std::getline(log, line))
        if (line.rfind("started=", 0) == 0) return std::stod(line.substr(8));
    return std::nullopt;
}

}  // namespace zarn::bench

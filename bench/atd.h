// at(1) and its daemon, for launches that at(1) makes.
#pragma once

#include <sys/types.h>

#include <string>

namespace zarn::bench {

// atd running for as long as this lives: when none was running, one of its
// own, in the foreground as its child, ended again by its process id.
class AtDaemon {
public:
    AtDaemon();
    ~AtDaemon();
    AtDaemon(const AtDaemon&) = delete;
    AtDaemon& operator=(const AtDaemon&) = delete;
    // Whether at(1) takes jobs; when not, why_not() says why.
    bool ready() const { return why_not_.empty(); }
    const std::string& why_not() const { return why_not_; }

private:
    pid_t own_ = -1;
    std::string why_not_;
};

// Queues a shell command for at(1) at the wall-clock time when ("hh:mm");
// false when at refuses it.
bool queue_at(const std::string& command, const std::string& when);

}  // namespace zarn::bench

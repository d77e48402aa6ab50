// Without a login manager's bus library, sleep cannot be held off.
#include "platform/posix/posix_internal.h"

namespace zarn::platform::posix {

bool take_sleep_inhibitor(const char*) { return false; }

void release_sleep_inhibitor() {}

}  // namespace zarn::platform::posix

// Error numbers as the launcher tells them apart and words them: the C
// library's, the same on every host, and so shared by the fake.
#include <cerrno>
#include <cstring>

#include "platform/platform.h"

namespace zarn::platform {

ErrorKind error_kind(int error) {
    switch (error) {
    case ENOENT: return ErrorKind::missing;
    case EISDIR: return ErrorKind::is_folder;
    case EACCES: return ErrorKind::not_permitted;
    default: return ErrorKind::other;
    }
}

int missing_error() { return ENOENT; }

const char* error_text(int error) {
    return error == error_not_regular_file ? "not a regular file" : std::strerror(error);
}

}  // namespace zarn::platform

// Filling the launcher's fixed-size text buffers.
#pragma once

#include <cstddef>

namespace zarn {

// Appends text to the terminated contents of buffer; false, with buffer as it
// was, when the result would not fit.
bool append_text(char* buffer, std::size_t size, const char* text);

}  // namespace zarn

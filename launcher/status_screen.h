// The status screen shown while the launcher waits.
#pragma once

#include "launcher/zarn_types.h"

namespace zarn {

// Paints the status screen over what is shown, leaving row 5 from column 32
// to the running clock; a warning, when there is one (not nullptr or empty),
// goes on row 22.
void draw_status_screen(ClockReading launch, const char* script_name, const char* script_dir,
                        const char* warning = nullptr);

}  // namespace zarn

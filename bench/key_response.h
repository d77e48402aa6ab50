// How soon zarn's screen answers keys and a window resize, in ms.
#pragma once

#include "bench/stats.h"

namespace zarn::bench {

// PgUp until the launch time is repainted, count times.
Stats zarn_pgup_response(int count);

// Esc until the abort line stands, in count fresh sessions.
Stats zarn_esc_response(int count);

// From a 60x20 window to 80x25: the resize until the screen is whole, count times.
Stats zarn_resize_repaint(int count);

}  // namespace zarn::bench

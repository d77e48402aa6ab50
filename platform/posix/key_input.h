// What the key reading, the idle wait and the line editor share. One queue of
// bytes from the terminal feeds both the keys and the typed lines, so that
// nothing typed ahead is lost.
#pragma once

#include "platform/core/key_decoder.h"
#include "platform/platform.h"

namespace zarn::platform::posix {

// Moves what the terminal has sent into the key queue, without waiting.
void pull_keys();
// The first complete key of the queue without taking it out, or 0.
KeyCode first_key();
// Milliseconds until a waiting partial sequence is settled, or -1.
int key_settle_timeout();
// The next key, waiting for one as long as it takes.
keys::Key next_key();

// What else a wait ends at besides a byte from the terminal or a signal.
enum class Clock { none, next_second, early };
// Waits for a byte from the terminal, a signal that wants attention, the
// next second (or a little before it), or timeout milliseconds (-1: no
// limit). A terminal that has hung up ends the run.
void wait_for(int timeout, Clock clock);

}  // namespace zarn::platform::posix

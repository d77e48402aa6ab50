// The key decoder: any bytes, split anywhere, with any pauses.
#include <chrono>
#include <cstdint>

#include "platform/core/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using std::chrono::milliseconds;
    using zarn::keys::Decoder;
    if (size < 1) return 0;
    // The first byte chooses where reads split, how long the pauses are, and
    // whether the terminal sends UTF-8.
    const unsigned split = data[0] % 7 + 1;
    const milliseconds pause(data[0] % 3 == 0 ? 0 : data[0] % 3 == 1 ? 80 : 300);
    Decoder decoder((data[0] & 0x80) != 0);
    std::size_t at = 1;
    while (at < size) {
        std::size_t n = size - at < split ? size - at : split;
        if (n > decoder.room()) n = decoder.room();
        decoder.feed(data + at, n);
        at += n;
        for (zarn::keys::Key key = decoder.take_key(pause); key.code != 0; key = decoder.take_key(pause)) {
            // Text is at most one character, and never begins an escape sequence.
            if (key.text_size > 4 || (key.text_size > 0 && key.text[0] == 0x1B)) __builtin_trap();
        }
        if (decoder.room() == 0) __builtin_trap();  // a full queue that yields no key is stuck
    }
    // Once the input has gone quiet, every byte has become a key.
    while (decoder.take(zarn::keys::esc_wait) != 0) {
    }
    if (decoder.partial() || decoder.room() != Decoder::capacity) __builtin_trap();
    return 0;
}

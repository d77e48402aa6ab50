/*
 * Times zarn's screen by sending input to a session, waiting until the expected text shows, and
 * storing one sample in milliseconds per pass. The PgUp and resize timings keep one session and
 * settle between passes, so that output still arriving from one is not taken for the next.
 */
#include "bench/key_response.h"

#include <string>

#include "bench/clock.h"
#include "bench/install.h"
#include "bench/zarn_session.h"

namespace zarn::bench {

Stats zarn_pgup_response(int count) {
    Install install;
    const auto s = waiting_zarn(install);
    Stats response;
    for (int i = 0; i < count; ++i) {
        // Read before the key is sent, because the wait ends at the first difference from this
        // text.
        const std::string before = s->text_at(6, 32, 24);
        const double sent = monotonic();
        s->send("\x1B[5~");
        s->wait_until([&] { return s->text_at(6, 32, 24) != before; });
        response.values.push_back(milliseconds_since(sent));
        s->settle(20ms);
    }
    return response;
}

Stats zarn_esc_response(int count) {
    Install install;
    Stats response;
    for (int i = 0; i < count; ++i) {
        const auto s = waiting_zarn(install);
        const double sent = monotonic();
        s->send("\x1B");
        s->wait_until([&] { return s->text_at(5, 25, 4) == "ZARN"; });
        response.values.push_back(milliseconds_since(sent));
    }
    return response;
}

Stats zarn_resize_repaint(int count) {
    Install install;
    const auto s = waiting_zarn(install);
    Stats response;
    for (int i = 0; i < count; ++i) {
        s->resize(20, 60);
        s->wait_until([&] { return s->text_at(20, 1, 6) == "Window"; });
        s->settle(20ms);
        const double sent = monotonic();
        s->resize(25, 80);
        // Column 70 lies outside the 60-column window, so text there shows that the wide layout
        // has been drawn.
        s->wait_until([&] { return status_screen_complete(*s) && s->text_at(1, 70, 4) == "name"; });
        response.values.push_back(milliseconds_since(sent));
        s->settle(20ms);
    }
    return response;
}

}  // namespace zarn::bench

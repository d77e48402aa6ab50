/*
 * Checks how a Decoder turns the bytes of terminal keys into 16-bit key codes and into the text
 * each key carries. Tables of input and expected codes go through take_all_keys, which feeds bytes
 * piece by piece and takes keys between the pieces; decode_all keeps just the codes, while the
 * typed-text test reads the text. Quiet time is passed to the decoder as a number, so pauses cost
 * no real time and do not depend on the machine's speed. The last two tests call the decoder
 * directly to pin down waiting, peeking and taking.
 */
#include "platform/core/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::keys {
namespace {

using std::chrono::milliseconds;

// One arrival of bytes. Splitting a sequence over chunks tests what the decoder holds between
// reads: 1Bh and then s after 150 ms is one key, Alt-s (1F00h), but after 300 ms it is Esc (011Bh)
// and a plain s (1F73h).
struct Chunk {
    int after_ms;  // quiet time before these bytes arrive
    std::string bytes;
};

struct Case {
    const char* name;
    std::vector<Chunk> input;
    std::vector<KeyCode> keys;
};

// Feeds the chunks with their pauses, taking keys as a reader would, and
// lets the input go quiet at the end.
std::vector<Key> take_all_keys(const std::vector<Chunk>& input, bool utf8) {
    Decoder decoder(utf8);
    std::vector<Key> got;
    auto take_all = [&](milliseconds quiet) {
        // Code 0 means that no key is ready at this quiet time and ends the loop, so a real key
        // must never have that code.
        for (Key key = decoder.take_key(quiet); key.code != 0; key = decoder.take_key(quiet)) got.push_back(key);
    };
    for (const Chunk& chunk : input) {
        // The pause applies to the bytes already held, so it comes before the new ones go in. Fed
        // first, the s of the 300 ms case would sit beside its 1Bh and the pair would be read as
        // Alt-s.
        take_all(milliseconds(chunk.after_ms));
        std::size_t at = 0;
        while (at < chunk.bytes.size()) {
            // A chunk may be larger than the free space, so it goes in by pieces. Taking keys
            // after each piece has to free some space, or n would stay 0 and the loop would not
            // end.
            const std::size_t n = std::min(decoder.room(), chunk.bytes.size() - at);
            decoder.feed(reinterpret_cast<const unsigned char*>(chunk.bytes.data() + at), n);
            at += n;
            // With no quiet time, finished keys come out and an unfinished start, such as a lone
            // 1Bh, stays for the next bytes.
            take_all(milliseconds(0));
        }
    }
    // The last quiet time settles what is still held: 1Bh alone becomes Esc, and 1Bh with [
    // becomes Alt-[ (1A00h). The cases need esc_wait to be above 150 ms and no more than 300 ms.
    take_all(esc_wait);
    return got;
}

std::vector<KeyCode> decode_all(const std::vector<Chunk>& input, bool utf8 = false) {
    std::vector<KeyCode> codes;
    for (const Key& key : take_all_keys(input, utf8)) codes.push_back(key.code);
    return codes;
}

// 103 bytes that must come out as one FF00h, with no stray digits or letter after it. It stands
// above the table because objects in one file are initialized in order and the table copies it.
const std::string overlong = "\x1B[" + std::string(100, '1') + "A";

// Read without utf8. The low byte is the character: a is 1E61h, key 1Eh with 61h, and Alt-s is
// 1F00h, without one. A meta byte is the character plus 80h, so F3h is 73h, s. In the xterm forms
// the number after the semicolon is 1 plus 1 for Shift, 2 for Alt, 4 for Ctrl or 8 for Meta, so
// 5;3~ is Alt-PgUp. The literal for Alt-1 is split in two because a hex escape would take the
// digit 1 as its own.
const Case cases[] = {
    // Arrows, CSI and SS3.
    {"up csi", {{0, "\x1B[A"}}, {0x4800}},
    {"down csi", {{0, "\x1B[B"}}, {0x5000}},
    {"right csi", {{0, "\x1B[C"}}, {0x4D00}},
    {"left csi", {{0, "\x1B[D"}}, {0x4B00}},
    {"up ss3", {{0, "\x1BOA"}}, {0x4800}},
    {"down ss3", {{0, "\x1BOB"}}, {0x5000}},
    {"right ss3", {{0, "\x1BOC"}}, {0x4D00}},
    {"left ss3", {{0, "\x1BOD"}}, {0x4B00}},
    // PgUp and PgDn: xterm, rxvt and the Linux console all send CSI 5~ and 6~;
    // they differ in the modified forms.
    {"pgup xterm", {{0, "\x1B[5~"}}, {0x4900}},
    {"pgdn xterm", {{0, "\x1B[6~"}}, {0x5100}},
    {"alt pgup xterm", {{0, "\x1B[5;3~"}}, {0x9900}},
    {"ctrl pgdn xterm", {{0, "\x1B[6;5~"}}, {0x7600}},
    {"shift pgup xterm", {{0, "\x1B[5;2~"}}, {0x4900}},
    {"ctrl pgup rxvt", {{0, "\x1B[5^"}}, {0x8400}},
    {"shift pgdn rxvt", {{0, "\x1B[6$"}}, {0x5100}},
    {"alt pgdn rxvt", {{0, "\x1B\x1B[6~"}}, {0xA100}},
    {"pgup linux console", {{0, "\x1B[5~"}}, {0x4900}},
    {"pgdn linux console", {{0, "\x1B[6~"}}, {0x5100}},
    // Esc, alone and as the Alt prefix.
    {"lone esc after the wait", {{0, "\x1B"}}, {0x011B}},
    {"esc then s quickly", {{0, "\x1B"}, {10, "s"}}, {0x1F00}},
    {"esc s", {{0, "\x1Bs"}}, {0x1F00}},
    {"esc S", {{0, "\x1BS"}}, {0x1F00}},
    {"esc, a pause, then s", {{0, "\x1B"}, {300, "s"}}, {0x011B, 0x1F73}},
    {"esc then s at a typing pace", {{0, "\x1B"}, {150, "s"}}, {0x1F00}},
    {"pgup with its bytes 80 ms apart", {{0, "\x1B"}, {80, "["}, {80, "5"}, {80, "~"}}, {0x4900}},
    // Alt as the eighth bit: Alt-s F3h, Alt-S D3h.
    {"meta s", {{0, "\xF3"}}, {0x1F00}},
    {"meta shift s", {{0, "\xD3"}}, {0x1F00}},
    {"meta x", {{0, "\xF8"}}, {0x2D00}},
    {"alt x", {{0, "\x1Bx"}}, {0x2D00}},
    {"alt q", {{0, "\x1Bq"}}, {0x1000}},
    {"alt 1", {{0, "\x1B" "1"}}, {0x7800}},
    {"alt [ after the wait", {{0, "\x1B["}}, {0x1A00}},
    {"alt O after the wait", {{0, "\x1BO"}}, {0x1800}},
    {"alt esc", {{0, "\x1B\x1B"}}, {0x0100}},
    // Function keys.
    {"f1", {{0, "\x1BOP"}}, {0x3B00}},
    {"f2", {{0, "\x1BOQ"}}, {0x3C00}},
    {"f3", {{0, "\x1BOR"}}, {0x3D00}},
    {"f4", {{0, "\x1BOS"}}, {0x3E00}},
    {"f5", {{0, "\x1B[15~"}}, {0x3F00}},
    {"f6", {{0, "\x1B[17~"}}, {0x4000}},
    {"f7", {{0, "\x1B[18~"}}, {0x4100}},
    {"f8", {{0, "\x1B[19~"}}, {0x4200}},
    {"f9", {{0, "\x1B[20~"}}, {0x4300}},
    {"f10", {{0, "\x1B[21~"}}, {0x4400}},
    {"f11", {{0, "\x1B[23~"}}, {0x8500}},
    {"f12", {{0, "\x1B[24~"}}, {0x8600}},
    {"f1 rxvt", {{0, "\x1B[11~"}}, {0x3B00}},
    {"f1 linux console", {{0, "\x1B[[A"}}, {0x3B00}},
    {"f5 linux console", {{0, "\x1B[[E"}}, {0x3F00}},
    {"ctrl f1", {{0, "\x1B[1;5P"}}, {0x5E00}},
    {"shift f5", {{0, "\x1B[15;2~"}}, {0x5800}},
    {"alt f12", {{0, "\x1B[24;3~"}}, {0x8C00}},
    {"shift f3 rxvt", {{0, "\x1B[25~"}}, {0x5600}},
    // Home, End, Insert, Delete in their forms.
    {"home xterm", {{0, "\x1B[H"}}, {0x4700}},
    {"end xterm", {{0, "\x1B[F"}}, {0x4F00}},
    {"home ss3", {{0, "\x1BOH"}}, {0x4700}},
    {"end ss3", {{0, "\x1BOF"}}, {0x4F00}},
    {"home vt", {{0, "\x1B[1~"}}, {0x4700}},
    {"end vt", {{0, "\x1B[4~"}}, {0x4F00}},
    {"home rxvt", {{0, "\x1B[7~"}}, {0x4700}},
    {"end rxvt", {{0, "\x1B[8~"}}, {0x4F00}},
    {"insert", {{0, "\x1B[2~"}}, {0x5200}},
    {"delete", {{0, "\x1B[3~"}}, {0x5300}},
    // Modified arrows: never the plain adjust keys, never Esc and letters.
    {"alt up", {{0, "\x1B[1;3A"}}, {0x9800}},
    {"ctrl up", {{0, "\x1B[1;5A"}}, {0x8D00}},
    {"shift up", {{0, "\x1B[1;2A"}}, {0x4800}},
    {"alt down", {{0, "\x1B[1;3B"}}, {0xA000}},
    {"meta up", {{0, "\x1B[1;9A"}}, {0x9800}},
    {"alt up rxvt", {{0, "\x1B\x1B[A"}}, {0x9800}},
    {"ctrl up rxvt", {{0, "\x1BOa"}}, {0x8D00}},
    {"ctrl up old xterm", {{0, "\x1BO5A"}}, {0x8D00}},
    {"shift tab", {{0, "\x1B[Z"}}, {0x0F00}},
    // Sequences split across reads.
    {"csi split after the bracket", {{0, "\x1B["}, {5, "A"}}, {0x4800}},
    {"pgup split before the tilde", {{0, "\x1B[5"}, {5, "~"}}, {0x4900}},
    {"ss3 split after esc", {{0, "\x1B"}, {5, "OB"}}, {0x5000}},
    {"two keys in one read", {{0, "\x1B[A\x1B[6~"}}, {0x4800, 0x5100}},
    // Characters.
    {"small letter", {{0, "a"}}, {0x1E61}},
    {"capital letter", {{0, "S"}}, {0x1F53}},
    {"digit", {{0, "5"}}, {0x0635}},
    {"sign", {{0, "#"}}, {0x0023}},
    {"space", {{0, " "}}, {0x3920}},
    {"enter as cr", {{0, "\r"}}, {0x1C0D}},
    {"enter as lf", {{0, "\n"}}, {0x1C0D}},
    {"tab", {{0, "\t"}}, {0x0F09}},
    {"backspace", {{0, "\x7F"}}, {0x0E08}},
    {"ctrl a", {{0, "\x01"}}, {0x1E01}},
    {"ctrl s", {{0, "\x13"}}, {0x1F13}},
    {"ctrl z", {{0, "\x1A"}}, {0x2C1A}},
    {"ctrl backslash", {{0, "\x1C"}}, {0x001C}},
    {"bytes of utf-8 read one by one", {{0, "\xC3\xA9"}}, {0x2E00, 0xFF00}},
    // xterm's UTF-8 Alt-S under an 8-bit locale (LANG=C in a UTF-8 xterm).
    {"utf-8 alt s in an 8-bit locale", {{0, "\xC3\xB3"}}, {0x1F00}},
    {"utf-8 alt shift s in an 8-bit locale", {{0, "\xC3\x93"}}, {0x1F00}},
    {"utf-8 alt s split, 80 ms", {{0, "\xC3"}, {80, "\xB3"}}, {0x1F00}},
    {"c3h, a pause, then b3h", {{0, "\xC3"}, {300, "\xB3"}}, {0x2E00, 0x7A00}},
    {"c3h, then a letter", {{0, "\xC3" "A"}}, {0x2E00, 0x1E41}},
    {"c3h at the end", {{0, "\xC3"}}, {0x2E00}},
    // Unknown and malformed sequences: taken whole, a key without a character.
    {"bracketed paste mark", {{0, "\x1B[200~"}}, {0xFF00}},
    {"sgr mouse report", {{0, "\x1B[<0;10;5M"}}, {0xFF00}},
    {"x10 mouse report", {{0, "\x1B[M !!"}}, {0xFF00}},
    {"x10 mouse report with letters", {{0, "\x1B[M`sA"}}, {0xFF00}},
    {"device attributes", {{0, "\x1B[?1;2c"}}, {0xFF00}},
    {"unknown final", {{0, "\x1B[1;3Y"}}, {0xFF00}},
    {"unknown ss3", {{0, "\x1BOZ"}}, {0xFF00}},
    {"cut-off sequence", {{0, "\x1B[1;"}}, {0xFF00}},
    {"control byte inside", {{0, "\x1B[1;\x01"}}, {0xFF00, 0x1E01}},
    {"esc then a byte above 7Fh", {{0, "\x1B\xE9"}}, {0xFF00}},
    {"overlong sequence, then a letter", {{0, overlong}, {0, "x"}}, {0xFF00, 0x2D78}},
};

TEST(KeyDecoder, GivesThePcKeyCodesOfTerminalSequences) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_all(c.input), c.keys);
    }
}

// A terminal in a UTF-8 locale: a whole character is one key, and Alt with
// the eighth bit comes as the UTF-8 form of that byte.
const Case utf8_cases[] = {
    {"alt s from xterm", {{0, "\xC3\xB3"}}, {0x1F00}},
    {"alt shift s from xterm", {{0, "\xC3\x93"}}, {0x1F00}},
    {"alt s split, 30 ms", {{0, "\xC3"}, {30, "\xB3"}}, {0x1F00}},
    {"alt s split, 80 ms", {{0, "\xC3"}, {80, "\xB3"}}, {0x1F00}},
    {"esc s split, 80 ms", {{0, "\x1B"}, {80, "s"}}, {0x1F00}},
    {"meta byte without utf-8", {{0, "\xF3"}}, {0x1F00}},
    {"e acute", {{0, "\xC3\xA9"}}, {0x1700}},
    {"euro sign", {{0, "\xE2\x82\xAC"}}, {0xFF00}},
    {"cut-off character, then a letter", {{0, "\xC3" "A"}}, {0x2E00, 0x1E41}},
    {"cut-off character at the end", {{0, "\xE2\x82"}}, {0x3000, 0xFF00}},
    {"lone continuation byte", {{0, "\x80"}}, {0xFF00}},
    // Bytes that make no character are meta bytes one by one (E2h is Alt-b).
    {"overlong form", {{0, "\xE0\x80\xAF"}}, {0x2900, 0xFF00, 0x3500}},
    {"surrogate", {{0, "\xED\xA0\x80"}}, {0x3200, 0xFF00, 0xFF00}},
    {"esc and a character", {{0, "\x1B\xC3\xA9"}}, {0xFF00}},
    {"pgup then a character", {{0, "\x1B[5~\xC3\xB3"}}, {0x4900, 0x1F00}},
};

// Run with utf8 set. C3h B3h decodes to F3h, the meta byte of s, so it is Alt-s. By the same rule
// e acute, E9h, counts as Alt-i (1700h), while the euro sign does not fit one byte and gives
// FF00h. In the overlong form each byte loses its top bit instead: 60h gives 2900h, 00h gives
// FF00h and 2Fh gives 3500h.
TEST(KeyDecoder, TakesUtf8CharactersWholeAndMetaBytesAsAlt) {
    for (const Case& c : utf8_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_all(c.input, true), c.keys);
    }
}

// What a typed line gets of each key: the bytes of text, nothing of a sequence.
TEST(KeyDecoder, GivesTheBytesOfTypedTextOnly) {
    struct Row {
        const char* name;
        bool utf8;
        std::string input;
        // One entry for each key, empty for a key without text. In the first row the A inside the
        // arrow sequence gives nothing and the typed A after it gives its letter. The text is the
        // bytes received, not the low byte of the code: 7Fh stays 7Fh though its code is 0E08h.
        std::vector<std::string> texts;
    } rows[] = {
        {"letters and arrows", false, "M\x1B[AA\x1BOPI", {"M", "", "A", "", "I"}},
        {"alt letter and a lone esc", true, "\x1BxL\x1B", {"", "L", ""}},
        {"a utf-8 character", true, "\xC3\xA9!", {"\xC3\xA9", "!"}},
        {"an 8-bit character", false, "\xE9!", {"\xE9", "!"}},
        {"the 8-bit characters of utf-8 alt s", false, "\xC3\xB3\xC3\x93\xC3!", {"\xC3\xB3", "\xC3\x93", "\xC3", "!"}},
        {"controls are text", false, "\x01\x7F\r", {"\x01", "\x7F", "\r"}},
        {"overlong sequence", false, overlong + "x", {"", "x"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> texts;
        for (const Key& key : take_all_keys({{0, r.input}}, r.utf8))
            texts.emplace_back(reinterpret_cast<const char*>(key.text), key.text_size);
        EXPECT_EQ(texts, r.texts);
    }
}

// 1Bh may start a sequence or be a key of its own, and here the quiet time decides. One
// millisecond short of the wait gives no key; the exact wait gives Esc, once.
TEST(KeyDecoder, LoneEscWaitsForTheTimeout) {
    Decoder decoder;
    const unsigned char esc_byte = 0x1B;
    decoder.feed(&esc_byte, 1);
    EXPECT_TRUE(decoder.partial());
    EXPECT_EQ(decoder.peek(esc_wait - milliseconds(1)), 0);
    EXPECT_EQ(decoder.peek(esc_wait), esc);
    EXPECT_EQ(decoder.take(esc_wait), esc);
    EXPECT_EQ(decoder.take(esc_wait), 0);
    EXPECT_FALSE(decoder.partial());
}

TEST(KeyDecoder, PeekLeavesTheKeyWaiting) {
    Decoder decoder;
    const std::string pgdn = "\x1B[6~";
    decoder.feed(reinterpret_cast<const unsigned char*>(pgdn.data()), pgdn.size());
    // The final ~ completes the sequence, so no quiet time is needed. The second peek must give
    // the same key, which shows that the first removed nothing.
    EXPECT_EQ(decoder.peek(milliseconds(0)), 0x5100);
    EXPECT_EQ(decoder.peek(milliseconds(0)), 0x5100);
    EXPECT_EQ(decoder.take(milliseconds(0)), 0x5100);
    // All four bytes must be gone after the take; a leftover one would leave less than the full
    // room.
    EXPECT_EQ(decoder.room(), Decoder::capacity);
}

}  // namespace
}  // namespace zarn::keys

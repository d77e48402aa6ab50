// The screen symbols in the character sets terminals are set to.
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "platform/posix/posix_internal.h"

namespace zarn::platform::posix {
namespace {

// The length comes from size, so the result does not depend on a NUL after the glyph's bytes.
std::string glyph_of(const GlyphTable& table, unsigned char byte) {
    const Glyph& g = table.glyphs[byte];
    return std::string(g.bytes, g.size);
}

// Whether text is valid in codeset: it converts to UTF-8 whole.
bool valid_in(const char* codeset, const std::string& text) {
    // iconv_open takes the target set first, then the source.
    const iconv_t converter = iconv_open("UTF-8", codeset);
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    std::string copy = text;
    char* in = copy.data();
    std::size_t in_left = copy.size();
    char out_bytes[32];
    char* out = out_bytes;
    std::size_t out_left = sizeof out_bytes;
    // iconv fails on an invalid sequence, on one cut short, and when the output does not fit. It
    // also counts in_left down, so zero shows that the whole glyph was consumed.
    const bool ok = iconv(converter, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1) && in_left == 0;
    iconv_close(converter);
    return ok;
}

TEST(Charset, EverySymbolIsValidAndFreeOfControlsInEachSet) {
    // Single-byte sets, multibyte sets and plain ASCII, all held to the same rules for each of the
    // 256 byte values.
    const char* sets[] = {"ANSI_X3.4-1968", "ISO-8859-1", "ISO-8859-15", "KOI8-R", "CP1252", "EUC-JP", "SHIFT_JIS",
                          "GB18030", "UTF-8"};
    for (const char* codeset : sets) {
        SCOPED_TRACE(codeset);
        GlyphTable table;
        ASSERT_TRUE(build_glyphs(codeset, table));
        for (int b = 0; b < 256; ++b) {
            const std::string glyph = glyph_of(table, static_cast<unsigned char>(b));
            SCOPED_TRACE(b);
            ASSERT_FALSE(glyph.empty());
            EXPECT_TRUE(valid_in(codeset, glyph));
            for (const char c : glyph) {
                const unsigned char u = static_cast<unsigned char>(c);
                EXPECT_FALSE(u < 0x20 || u == 0x7F) << "a C0 control or DEL";
                // In UTF-8 the bytes 80h to 9Fh are ordinary continuation bytes, as in E2 94 90.
                // In the other sets they are refused wherever they stand, which in SHIFT_JIS also
                // rules out characters whose lead byte lies in that range.
                if (!table.utf8) {
                    EXPECT_FALSE(u >= 0x80 && u <= 0x9F) << "a C1 control";
                }
            }
            // U+0080 to U+009F are encoded as C2 80 to C2 9F, so after C2 the second byte has to
            // be A0h or more.
            if (table.utf8 && glyph[0] == '\xC2') {
                EXPECT_GE(static_cast<unsigned char>(glyph[1]), 0xA0) << "a C1 control in UTF-8";
            }
        }
    }
}

// byte is the screen's code for a symbol and shown its bytes in codeset: 82h, e acute, is E9h in
// ISO-8859-1 but falls back to a plain "e" in ASCII.
TEST(Charset, ASetShowsWhatItHasAndAStandInForTheRest) {
    struct Row {
        const char* codeset;
        unsigned char byte;
        std::string shown;
    } rows[] = {
        {"UTF-8", 0xBF, "\xE2\x94\x90"},        // box corner as it is
        {"UTF-8", 0x1B, "\xE2\x86\x90"},        // Esc as its arrow
        {"ISO-8859-1", 0x82, "\xE9"},            // e acute
        {"ISO-8859-1", 0xBF, "+"},               // no box drawing in Latin-1
        {"ISO-8859-1", 0x9C, "\xA3"},            // the pound sign
        {"CP1252", 0x82, "\xE9"},
        {"KOI8-R", 0xC4, "-"},                   // KOI8-R has it, at 80h: a C1 control
        {"KOI8-R", 0xCD, "\xA0"},                // double horizontal, at A0h
        {"ANSI_X3.4-1968", 0x82, "e"},
        {"ANSI_X3.4-1968", 0xB3, "|"},
        {"ANSI_X3.4-1968", 0x01, "o"},
        {"ANSI_X3.4-1968", 0xDB, "#"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.codeset) + " " + std::to_string(r.byte));
        GlyphTable table;
        ASSERT_TRUE(build_glyphs(r.codeset, table));
        EXPECT_EQ(glyph_of(table, r.byte), r.shown);
        // Letters of ASCII stay themselves in each set, whatever happens to the symbols.
        EXPECT_EQ(glyph_of(table, 'A'), "A");
    }
}

TEST(Charset, ASetTheLibraryCannotConvertToGetsAscii) {
    GlyphTable table;
    EXPECT_FALSE(build_glyphs("NO-SUCH-SET", table));
    EXPECT_FALSE(table.utf8);
    EXPECT_EQ(glyph_of(table, 0x82), "e");
    EXPECT_EQ(glyph_of(table, 0xC4), "-");
}

}  // namespace
}  // namespace zarn::platform::posix

/*
 * Checks the screen arithmetic and the symbol table on their own, with no screen involved.
 * Positions are row then column, from 1,1 to 25,80. One group covers where a byte moves the
 * position, the other what UTF-8 text stands for a byte.
 */
#include "platform/core/text_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::layout {
namespace {

// Row and column are limited independently: 0,90 becomes 1,80, with each value pulled to its own
// nearest edge.
TEST(TextLayout, ClampsToTheNearestEdge) {
    EXPECT_EQ(clamp(0, 90), (Position{1, 80}));
    EXPECT_EQ(clamp(-5, -5), (Position{1, 1}));
    EXPECT_EQ(clamp(30, 40), (Position{25, 40}));
    EXPECT_EQ(clamp(7, 32), (Position{7, 32}));
}

TEST(TextLayout, AdvancesWrapsAndScrolls) {
    struct Row {
        const char* name;
        Position at;
        unsigned char byte;
        Step step;
    } rows[] = {
        {"a symbol moves one column on", {5, 32}, 'x', {true, false, {5, 33}}},
        {"column 80 wraps to the next row", {7, 80}, 'x', {true, false, {8, 1}}},
        {"row 25 column 80 scrolls", {25, 80}, 'x', {true, true, {25, 1}}},
        {"line feed goes to column 1 below", {5, 55}, '\n', {false, false, {6, 1}}},
        {"line feed on row 25 scrolls", {25, 10}, '\n', {false, true, {25, 1}}},
        {"carriage return goes to column 1", {9, 42}, '\r', {false, false, {9, 1}}},
        {"bel is a symbol", {3, 3}, 0x07, {true, false, {3, 4}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Step got = advance(r.at, r.byte);
        EXPECT_EQ(got.draws, r.step.draws);
        EXPECT_EQ(got.scrolls, r.step.scrolls);
        EXPECT_EQ(got.next, r.step.next);
    }
}

// The string is built from the returned length, so out needs no terminator, and four bytes are
// enough for the longest UTF-8 character.
std::string glyph(unsigned char byte) {
    char out[4];
    return std::string(out, glyph_utf8(byte, out));
}

TEST(TextLayout, ShowsControlAndHighBytesAsPcSymbols) {
    struct Row {
        unsigned char byte;
        const char* utf8;
    } rows[] = {
        {0x00, " "},           {0x01, "\u263A"}, {0x07, "\u2022"}, {0x08, "\u25D8"}, {0x1B, "\u2190"},
        {0x1F, "\u25BC"},      {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0x9B, "\u00A2"}, {0xC4, "\u2500"},
        {0xE1, "\u00DF"},      {0xFF, "\u00A0"}, {'A', "A"},       {'~', "~"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.byte));
        EXPECT_EQ(glyph(r.byte), r.utf8);
    }
}

TEST(TextLayout, NoSymbolIsAControl) {
    for (int b = 0; b < 256; ++b) {
        // These two bytes move the position and draw nothing, as the table for advance shows, so
        // their symbols do not matter here.
        if (b == '\n' || b == '\r') continue;
        const std::string g = glyph(static_cast<unsigned char>(b));
        SCOPED_TRACE(b);
        // Must stop the test on an empty result, because the first byte is read next.
        ASSERT_FALSE(g.empty());
        const unsigned char first = static_cast<unsigned char>(g[0]);
        EXPECT_FALSE(first < 0x20 || first == 0x7F);
        // No C1 control (U+0080 to U+009F) either: its UTF-8 form is C2 80..9F.
        EXPECT_FALSE(g.size() == 2 && first == 0xC2 && static_cast<unsigned char>(g[1]) < 0xA0);
    }
}

}  // namespace
}  // namespace zarn::layout

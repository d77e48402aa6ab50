/*
 * Turns figures into short cell texts and prints rows of cells as a Markdown table. Printing takes
 * two passes, since no line can be padded before the widest cell of its column is known.
 */
#include "bench/table.h"

#include <algorithm>
#include <cstdio>

namespace zarn::bench {
namespace {

// The terminal cells of UTF-8 text.
std::size_t cells(const std::string& s) {
    std::size_t n = 0;
    // Skips UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" counts once; every code point
    // is taken as one cell wide.
    for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

std::string number(double value, const char* unit) {
    char text[48];
    // 123.4 gives "123", 12.34 gives "12.3" and 1.234 gives "1.23".
    std::snprintf(text, sizeof text, value >= 100 ? "%.0f%s" : value >= 10 ? "%.1f%s" : "%.3g%s", value, unit);
    return text;
}

std::string median_max(const Stats& s, const char* unit) {
    if (s.empty()) return "n/a";
    return number(s.median(), "") + " / " + number(s.max(), unit);
}

std::string times(double ratio) { return number(ratio, "x"); }

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

void print_table(const std::vector<Row>& rows) {
    std::vector<std::size_t> width;
    for (const Row& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) {
            // Rows may differ in length; a new column starts three wide, so its rule has at least
            // three dashes.
            if (width.size() <= c) width.push_back(3);
            width[c] = std::max(width[c], cells(row[c]));
        }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string line = "|";
        for (std::size_t c = 0; c < width.size(); ++c) {
            const std::string cell = c < rows[r].size() ? rows[r][c] : "";
            // The first pass made width[c] no less than this cell's count, so the unsigned
            // subtraction cannot wrap.
            line.append(" ").append(cell).append(width[c] - cells(cell), ' ').append(" |");
        }
        std::puts(line.c_str());
        if (r == 0) {
            std::string rule = "|";
            for (const std::size_t w : width) rule.append(" ").append(w, '-').append(" |");
            std::puts(rule.c_str());
        }
    }
}

}  // namespace zarn::bench

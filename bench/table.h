// A Markdown table with its columns lined up, and the cell texts of figures.
#pragma once

#include <string>
#include <vector>

#include "bench/stats.h"

namespace zarn::bench {

using Row = std::vector<std::string>;

// A value to three significant figures or whole, then its unit.
std::string number(double value, const char* unit = "");

// "median / maximum unit", or "n/a" without samples.
std::string median_max(const Stats& s, const char* unit = " ms");

// A ratio as "1.23x".
std::string times(double ratio);

// "met" or "MISSED".
const char* verdict(bool met);

// Prints rows as a Markdown table, the first row as its head.
void print_table(const std::vector<Row>& rows);

}  // namespace zarn::bench

// The samples of one figure, and the median and extremes the table shows.
#pragma once

#include <algorithm>
#include <vector>

namespace zarn::bench {

struct Stats {
    std::vector<double> values;  // milliseconds, or whatever the row says
    bool empty() const { return values.empty(); }
    double median() const {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    double min() const { return *std::min_element(values.begin(), values.end()); }
    double max() const { return *std::max_element(values.begin(), values.end()); }
};

// The ratio of two medians; 0 when either has no samples.
inline double median_ratio(const Stats& a, const Stats& b) {
    return a.empty() || b.empty() ? 0 : a.median() / b.median();
}

// The ratio of two maxima; 0 when either has no samples.
inline double max_ratio(const Stats& a, const Stats& b) { return a.empty() || b.empty() ? 0 : a.max() / b.max(); }

}  // namespace zarn::bench

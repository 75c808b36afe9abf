#include "spectrum/core/LineColumns.h"

#include <algorithm>

namespace spectrum {

namespace {

// Rows that start in the same column, with the two that reach furthest.
struct Run {
    std::int64_t x;
    std::size_t highest; // smallest top
    std::size_t lowest;  // largest top
};

} // namespace

std::vector<std::size_t> rowsThatShow(const std::vector<std::int32_t> &xs,
                                      const std::vector<std::int32_t> &tops, std::int32_t axis,
                                      int penWidth) {
    const std::size_t n = std::min(xs.size(), tops.size());
    const std::int64_t width = std::max(penWidth, 1);

    std::vector<Run> runs;
    for (std::size_t i = 0; i < n; ++i) {
        if (runs.empty() || runs.back().x != xs[i]) {
            runs.push_back({xs[i], i, i});
            continue;
        }
        Run &r = runs.back();
        if (tops[i] < tops[r.highest])
            r.highest = i;
        if (tops[i] > tops[r.lowest])
            r.lowest = i;
    }

    // Every line touches the axis, so the union in one column is one stretch
    // from the highest top (or the axis) down to the lowest (or the axis).
    // For each column the runs covering it are the few starting at most
    // width - 1 columns to its left.
    std::vector<char> shows(n, 0);
    std::size_t first = 0; // first run that can still cover the column
    for (std::size_t r = 0; r < runs.size(); ++r) {
        for (std::int64_t c = runs[r].x; c < runs[r].x + width; ++c) {
            if (r + 1 < runs.size() && c >= runs[r + 1].x)
                break; // from here on the next run's columns are visited
            while (runs[first].x + width <= c)
                ++first;
            std::size_t highest = runs[first].highest, lowest = runs[first].lowest;
            for (std::size_t k = first + 1; k <= r; ++k) {
                if (tops[runs[k].highest] < tops[highest])
                    highest = runs[k].highest;
                if (tops[runs[k].lowest] > tops[lowest])
                    lowest = runs[k].lowest;
            }
            // The highest line always counts: it is the whole stretch when no
            // line reaches below the axis, and covers the axis otherwise.
            shows[highest] = 1;
            if (tops[lowest] > axis)
                shows[lowest] = 1;
        }
    }

    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < n; ++i)
        if (shows[i])
            rows.push_back(i);
    return rows;
}

} // namespace spectrum

#include "spectrum/core/LineColumns.h"

#include <algorithm>

namespace spectrum {

std::vector<std::size_t> rowsThatShow(const std::vector<std::int32_t> &xs,
                                      const std::vector<std::int32_t> &tops, std::int32_t axis) {
    std::vector<std::size_t> rows;
    const std::size_t n = std::min(xs.size(), tops.size());
    for (std::size_t first = 0; first < n;) {
        std::size_t end = first + 1;
        while (end < n && xs[end] == xs[first])
            ++end;
        // Every line of the run touches the axis, so the union is one stretch
        // from the highest top (or the axis) down to the lowest (or the axis).
        std::size_t highest = first, lowest = first;
        for (std::size_t i = first + 1; i < end; ++i) {
            if (tops[i] < tops[highest])
                highest = i;
            if (tops[i] > tops[lowest])
                lowest = i;
        }
        // The highest line always counts: it is the whole union when no line
        // reaches below the axis, and the one point on the axis otherwise.
        const bool lowestAddsSome = tops[lowest] > axis && lowest != highest;
        if (lowestAddsSome && lowest < highest)
            rows.push_back(lowest);
        rows.push_back(highest);
        if (lowestAddsSome && lowest > highest)
            rows.push_back(lowest);
        first = end;
    }
    return rows;
}

} // namespace spectrum

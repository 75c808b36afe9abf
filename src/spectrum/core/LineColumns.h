#pragma once
// Every harmonic line runs vertically between its top and the frequency axis,
// penWidth pixel columns wide, so lines close together overlap. Within one
// colour a pixel column then shows only the union of the lines covering it,
// and that union is made by at most two of them: the one reaching highest and
// the one reaching lowest. High harmonics crowd into few columns, so drawing
// just those rows paints the same picture with far fewer pixel writes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace spectrum {

// xs[i] and tops[i] are row i's leftmost column and top; xs must not
// decrease (the frequency grows with the row). Returns, in ascending order,
// the rows whose lines together cover exactly what all rows' lines cover.
std::vector<std::size_t> rowsThatShow(const std::vector<std::int32_t> &xs,
                                      const std::vector<std::int32_t> &tops, std::int32_t axis,
                                      int penWidth);

} // namespace spectrum

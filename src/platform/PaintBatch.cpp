#include "platform/PaintBatch.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform {

// ---------------------------------------------------------------- pictures

namespace {

// Rows of the picture start an odd number of cache lines apart. With the
// plain stride a 1024-pixel row is exactly 4 KiB, so every pixel of a
// vertical line falls into the same cache set and a tall line keeps evicting
// itself; an odd stride spreads a column over all sets.
constexpr qsizetype kCacheLine = 64;

qsizetype pictureStride(int width) {
    qsizetype bytes = (qsizetype(width) * 4 + kCacheLine - 1) / kCacheLine * kCacheLine;
    if (bytes / kCacheLine % 2 == 0)
        bytes += kCacheLine;
    return bytes;
}

void releasePicture(void *data) {
    std::free(data);
}

} // namespace

QImage newPicture(const QSize &size) {
    const qsizetype stride = pictureStride(size.width());
    void *data = std::aligned_alloc(std::size_t(kCacheLine), std::size_t(stride * size.height()));
    if (!data)
        return QImage(size, QImage::Format_RGB32); // null unless Qt finds the memory
    return QImage(static_cast<uchar *>(data), size.width(), size.height(), stride,
                  QImage::Format_RGB32, releasePicture, data);
}

void ownPicture(QImage &image, bool keepContents) {
    if (image.isNull())
        return; // a closed window's canvas has no picture to own
    if (image.isDetached() && image.bytesPerLine() == pictureStride(image.width()))
        return;
    QImage own = newPicture(image.size());
    if (own.isNull())
        return;
    if (keepContents) {
        const std::size_t rowBytes = std::size_t(image.width()) * 4;
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(own.scanLine(y), image.constScanLine(y), rowBytes);
    }
    image = std::move(own);
}

// ------------------------------------------------------------ writing pixels

// Upper vector register state. Something in the process (not this file:
// it is built for plain SSE2) leaves the upper halves of the vector
// registers marked in use; until they are cleared, plain SSE instructions,
// ours and our callers' alike, pay for merging with those halves. Clearing
// them before writing pixels costs one instruction and changes nothing SSE
// code can see. Measured on an AVX-512 Xeon (bench_spectrum, RelWithDebInfo,
// CPU time): without the clearing the batched repaint takes 1.12-1.18 ms
// instead of 0.65-0.80 ms, the line-by-line one 3.9-4.0 ms instead of
// 2.9-3.2 ms. Binding all symbols at start-up (LD_BIND_NOW=1) changes
// nothing, so the lazy symbol binder is not the cause; which library code
// leaves the state dirty (libm's functions placing each line with a
// logarithm, the C library's AVX string functions and Qt's AVX2 drawing
// helpers are the candidates) is not pinned down, so the clearing stays.
#if defined(__GNUC__) && defined(__x86_64__)
namespace {
__attribute__((target("avx"))) void zeroUpperAvx() {
    _mm256_zeroupper();
}
} // namespace

void clearUpperVectorState() {
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        zeroUpperAvx();
}
#else
void clearUpperVectorState() {}
#endif

namespace {

// Rows of at most four pixels (the pens of lines) stepping down by stride:
// a few direct stores per row instead of a general loop per row.
void fillNarrow(uchar *p, qsizetype stride, qint64 rows, qint64 width, QRgb value) {
    const quint64 pair = quint64(value) << 32 | value;
    switch (width) {
    case 1:
        for (; rows > 0; --rows, p += stride)
            std::memcpy(p, &value, 4);
        break;
    case 2:
        for (; rows > 0; --rows, p += stride)
            std::memcpy(p, &pair, 8);
        break;
    case 3:
        for (; rows > 0; --rows, p += stride) {
            std::memcpy(p, &pair, 8);
            std::memcpy(p + 8, &value, 4);
        }
        break;
    default:
        for (; rows > 0; --rows, p += stride) {
            std::memcpy(p, &pair, 8);
            std::memcpy(p + 8, &pair, 8);
        }
        break;
    }
}

// Indices 0 .. n-1 in order of key(i) < keys, stable: the indices with key k
// are order[first[k]] .. order[first[k + 1] - 1].
template <typename Key>
void countingSort(std::size_t n, std::size_t keys, Key key, std::vector<std::uint32_t> &first,
                  std::vector<std::uint32_t> &order) {
    first.assign(keys + 1, 0);
    for (std::size_t i = 0; i < n; ++i)
        ++first[key(i) + 1];
    for (std::size_t k = 1; k <= keys; ++k)
        first[k] += first[k - 1];
    order.resize(n);
    std::vector<std::uint32_t> next(first.begin(), first.end() - 1);
    for (std::size_t i = 0; i < n; ++i)
        order[next[key(i)]++] = std::uint32_t(i);
}

// Walks the rows of a group of lines from the top down and keeps, for every
// column, how many of the lines cover it in the current row. A column's
// cover changes only where a line begins or ends, and `changed` hears of it.
class CoverSweep {
public:
    CoverSweep(const std::vector<VerticalLine> &lines, const std::uint32_t *members, std::size_t n,
               int left, int right, int top, int bottom)
        : m_lines(lines), m_members(members), m_left(left), m_top(top),
          m_depth(std::size_t(right - left), 0) {
        const std::size_t rows = std::size_t(bottom - top) + 1;
        countingSort(
            n, rows, [&](std::size_t k) { return std::size_t(line(k).top - top); }, m_beginAt,
            m_begins);
        countingSort(
            n, rows, [&](std::size_t k) { return std::size_t(line(k).bottom - top); }, m_endAt,
            m_ends);
    }

    // Rows must come in increasing order, from the top of the group.
    template <typename Changed> void enterRow(int row, Changed changed) {
        const std::size_t r = std::size_t(row - m_top);
        for (std::uint32_t k = m_beginAt[r]; k < m_beginAt[r + 1]; ++k) {
            const VerticalLine &l = line(m_begins[k]);
            for (int c = l.left - m_left; c < l.right - m_left; ++c)
                if (m_depth[std::size_t(c)]++ == 0)
                    changed(std::size_t(c), true);
        }
        for (std::uint32_t k = m_endAt[r]; k < m_endAt[r + 1]; ++k) {
            const VerticalLine &l = line(m_ends[k]);
            for (int c = l.left - m_left; c < l.right - m_left; ++c)
                if (--m_depth[std::size_t(c)] == 0)
                    changed(std::size_t(c), false);
        }
    }

private:
    const VerticalLine &line(std::size_t k) const { return m_lines[m_members ? m_members[k] : k]; }

    const std::vector<VerticalLine> &m_lines;
    const std::uint32_t *m_members;
    int m_left, m_top;
    std::vector<std::uint32_t> m_depth;
    std::vector<std::uint32_t> m_beginAt, m_begins, m_endAt, m_ends;
};

// A group of lines whose columns overlap, drawn row by row over the
// picture. Columns are taken in blocks of 64: a block no line covers is
// skipped, a block covered all over is filled, and only a block covered in
// part is merged pixel by pixel with a mask.
void drawOverlapping(uchar *bits, qsizetype stride, const std::vector<VerticalLine> &lines,
                     const std::uint32_t *members, std::size_t n, QRgb color) {
    int left = lines[members[0]].left, right = lines[members[0]].right;
    int top = lines[members[0]].top, bottom = lines[members[0]].bottom;
    qint64 heights = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const VerticalLine &l = lines[members[k]];
        left = std::min(left, l.left);
        right = std::max(right, l.right);
        top = std::min(top, l.top);
        bottom = std::max(bottom, l.bottom);
        heights += l.bottom - l.top;
    }
    const std::size_t columns = std::size_t(right - left);
    const std::size_t blocks = (columns + 63) / 64;
    // Lines far apart in their rows would leave the sweep visiting mostly
    // empty blocks: then they are cheaper one by one.
    if (qint64(bottom - top) * qint64(blocks) > heights) {
        for (std::size_t k = 0; k < n; ++k) {
            const VerticalLine &l = lines[members[k]];
            fillPixels(bits + qint64(l.top) * stride + qint64(l.left) * 4, stride, l.bottom - l.top,
                       l.right - l.left, color);
        }
        return;
    }

    std::vector<QRgb> mask(columns, 0);
    std::vector<std::uint32_t> coveredInBlock(blocks, 0);
    CoverSweep sweep(lines, members, n, left, right, top, bottom);
    for (int row = top; row < bottom; ++row) {
        sweep.enterRow(row, [&](std::size_t c, bool on) {
            mask[c] = on ? ~QRgb(0) : 0;
            coveredInBlock[c / 64] += on ? 1 : std::uint32_t(-1);
        });
        auto *line = reinterpret_cast<QRgb *>(bits + qint64(row) * stride) + left;
        for (std::size_t b = 0; b < blocks; ++b) {
            const std::uint32_t covered = coveredInBlock[b];
            if (covered == 0)
                continue;
            const std::size_t first = b * 64;
            const std::size_t size = std::min<std::size_t>(64, columns - first);
            QRgb *p = line + first;
            if (covered == size) {
                std::fill(p, p + size, color);
                continue;
            }
            const QRgb *m = mask.data() + first;
            for (std::size_t i = 0; i < size; ++i)
                p[i] = (p[i] & ~m[i]) | (color & m[i]);
        }
    }
}

} // namespace

void fillPixels(uchar *p, qsizetype stride, qint64 rows, qint64 width, QRgb value) {
    if (width <= 4) {
        fillNarrow(p, stride, rows, width, value);
        return;
    }
    for (; rows > 0; --rows, p += stride) {
        auto *line = reinterpret_cast<QRgb *>(p);
        std::fill(line, line + width, value);
    }
}

// Each row is copied from a template row that holds the fill and the columns
// lines cover in that row; the template changes only where a line begins or
// ends. The lines so cost little more than the fill alone.
void fillWithVerticalLines(uchar *bits, qsizetype stride, int width, int height, QRgb fill,
                           const std::vector<VerticalLine> &lines, QRgb color) {
    if (lines.empty()) {
        fillPixels(bits, stride, height, width, fill);
        return;
    }
    std::vector<QRgb> row(std::size_t(width), fill);
    CoverSweep sweep(lines, nullptr, lines.size(), 0, width, 0, height);
    for (int y = 0; y < height; ++y) {
        sweep.enterRow(y, [&](std::size_t c, bool on) { row[c] = on ? color : fill; });
        std::memcpy(bits + qint64(y) * stride, row.data(), row.size() * sizeof(QRgb));
    }
}

// A line alone in its columns is written as it is, column by column; lines
// whose columns overlap are written together.
void drawVerticalLines(uchar *bits, qsizetype stride, const std::vector<VerticalLine> &lines,
                       QRgb color) {
    if (lines.empty())
        return;
    int minX = lines[0].left, maxX = lines[0].right;
    for (const auto &l : lines) {
        minX = std::min(minX, l.left);
        maxX = std::max(maxX, l.right);
    }
    std::vector<std::uint32_t> firstAt, byLeft;
    countingSort(
        lines.size(), std::size_t(maxX - minX),
        [&](std::size_t i) { return std::size_t(lines[i].left - minX); }, firstAt, byLeft);

    for (std::size_t k = 0; k < byLeft.size();) {
        std::size_t end = k + 1;
        int right = lines[byLeft[k]].right;
        while (end < byLeft.size() && lines[byLeft[end]].left < right)
            right = std::max(right, lines[byLeft[end++]].right);
        if (end == k + 1) {
            const VerticalLine &l = lines[byLeft[k]];
            fillPixels(bits + qint64(l.top) * stride + qint64(l.left) * 4, stride, l.bottom - l.top,
                       l.right - l.left, color);
        } else {
            drawOverlapping(bits, stride, lines, byLeft.data() + k, end - k, color);
        }
        k = end;
    }
}

// ---------------------------------------------------------------- the batch

namespace {

// A new picture's pages come from the system one fault at a time as the
// first fill touches them, each fault a trip into the kernel. Asking for all
// of them at once, just before that fill writes them, costs the kernel the
// same zeroing but spares the trips; the pages are still in the cache when
// the fill follows. Pages already there are left as they are.
void prefaultPages(uchar *bits, std::size_t bytes) {
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
    static const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(bits) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(bits) + bytes;
    // Older kernels do not know the request; the fill then faults as before.
    madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)bits;
    (void)bytes;
#endif
}

// Lines wait in memory; beyond this many they are written, so a paint of
// very many lines does not hold them all.
constexpr std::size_t kMaxWaitingLines = 1 << 16;

} // namespace

PaintBatch::PaintBatch(const QSize &size) : m_picture(newPicture(size)) {}

const QImage &PaintBatch::settledPicture() {
    settle();
    endText();
    return m_picture;
}

void PaintBatch::settle() {
    if (!m_fillPending && m_lines.empty())
        return;
    clearUpperVectorState();
    uchar *bits = m_picture.bits();
    const qsizetype stride = m_picture.bytesPerLine();
    // A picture is known by its serial number, not its address: a new one
    // often gets the address of one just freed.
    const qint64 serial = m_picture.cacheKey() >> 32;
    if (m_fillPending && serial != m_prefaulted) {
        prefaultPages(bits, std::size_t(stride) * std::size_t(m_picture.height()));
        m_prefaulted = serial;
    }
    if (m_fillPending)
        fillWithVerticalLines(bits, stride, m_picture.width(), m_picture.height(), m_fillColor,
                              m_lines, m_lineColor);
    else
        drawVerticalLines(bits, stride, m_lines, m_lineColor);
    m_fillPending = false;
    m_lines.clear();
}

void PaintBatch::endText() {
    m_textPainter.reset();
}

void PaintBatch::putOffFill(QRgb color) {
    m_lines.clear();
    m_fillPending = true;
    m_fillColor = color;
}

void PaintBatch::dropFill() {
    m_fillPending = false;
}

void PaintBatch::dropPending() {
    m_fillPending = false;
    m_lines.clear();
}

void PaintBatch::putOffLine(qint64 left, qint64 top, qint64 right, qint64 bottom, QRgb color) {
    // Waiting lines are written after the pending fill and before anything
    // else is drawn, so only lines of one colour may wait together.
    if (!m_lines.empty() && (m_lineColor != color || m_lines.size() >= kMaxWaitingLines))
        settle();
    left = std::max<qint64>(left, 0);
    top = std::max<qint64>(top, 0);
    right = std::min<qint64>(right, m_picture.width());
    bottom = std::min<qint64>(bottom, m_picture.height());
    if (left >= right || top >= bottom)
        return;
    m_lineColor = color;
    m_lines.push_back({int(left), int(right), int(top), int(bottom)});
}

QPainter &PaintBatch::textPainter(const QFont &font) {
    // Starting a painter and finding its font cost as much as a short text.
    if (!m_textPainter) {
        m_textPainter = std::make_unique<QPainter>(&m_picture);
        m_textPainter->setFont(font);
        m_textFont = font;
    } else if (m_textFont != font) {
        m_textPainter->setFont(font);
        m_textFont = font;
    }
    return *m_textPainter;
}

void PaintBatch::startPaint(QRgb erase) {
    m_textPainter.reset();
    m_lines.clear();
    m_textFont = QFont();
    m_lineColor = 0;
    m_fillPending = true;
    m_fillColor = erase;
}

void PaintBatch::release() {
    m_textPainter.reset();
    dropPending();
    m_picture = QImage();
}

} // namespace platform

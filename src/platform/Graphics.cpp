#include "platform/Graphics.h"

#include "platform/PaintBatch.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cstdlib>
#include <optional>

namespace platform {

namespace {

// Products of two coordinate differences (each below 2^32) need more than 64 bits.
__extension__ typedef __int128 Int128;

// Offset along the minor axis after `i` steps along the major axis, for a line
// that moves `minor` along the minor axis over `major` steps: i * minor / major
// rounded half up. 0 <= minor <= major, major > 0, 0 <= i <= major.
qint64 minorOffset(qint64 i, qint64 minor, qint64 major) {
    return qint64((Int128(2) * i * minor + major) / (Int128(2) * major));
}

// Smallest step i >= 0 whose minor offset is at least k; n + 1 when no step up
// to n reaches it. Inverts minorOffset: floor((2 i minor + major) / (2 major))
// >= k  <=>  i >= major (2k - 1) / (2 minor).
qint64 firstStepReaching(qint64 k, qint64 minor, qint64 major, qint64 n) {
    if (k <= 0)
        return 0;
    if (minor == 0)
        return n + 1;
    const Int128 num = Int128(major) * (2 * k - 1);
    const Int128 den = Int128(2) * minor;
    const Int128 step = (num + den - 1) / den;
    return step > n ? n + 1 : qint64(step);
}

QRgb toPixel(base::Rgb c) {
    return qRgb(std::clamp(c.r, 0, 255), std::clamp(c.g, 0, 255), std::clamp(c.b, 0, 255));
}

} // namespace

Graphics::Graphics(QImage &image, std::function<void(const QRect &)> touched)
    : m_image(image), m_touched(std::move(touched)) {
    // Lines and rectangles write 32-bit pixels straight into the scan lines.
    if (!m_image.isNull() && m_image.format() != QImage::Format_RGB32 &&
        m_image.format() != QImage::Format_ARGB32)
        m_image.convertTo(QImage::Format_RGB32);
}

Graphics::Graphics(PaintBatch &batch, bool batchLines, std::function<void(const QRect &)> touched)
    : Graphics(batch.picture(), std::move(touched)) {
    m_batch = &batch;
    m_batchLines = batchLines;
}

Graphics::~Graphics() {
    if (m_batch)
        m_batch->endText();
}

void Graphics::settle() const {
    if (m_batch)
        m_batch->settle();
}

int Graphics::width() const {
    return m_image.width();
}

int Graphics::height() const {
    return m_image.height();
}

void Graphics::fillClipped(qint64 x, qint64 y, qint64 w, qint64 h) {
    const qint64 left = std::max<qint64>(x, 0);
    const qint64 top = std::max<qint64>(y, 0);
    const qint64 right = std::min<qint64>(x + w, m_image.width());
    const qint64 bottom = std::min<qint64>(y + h, m_image.height());
    if (left >= right || top >= bottom)
        return;
    clearUpperVectorState();
    const QRgb value = toPixel(m_color);
    // bits() first: writing to a shared picture detaches it into a copy
    // whose rows may be laid out differently. Rows may be padded, so step
    // by the stride of the picture written.
    uchar *bits = m_image.bits();
    const qsizetype stride = m_image.bytesPerLine();
    const qint64 width = right - left;
    uchar *first = bits + top * stride + left * qint64(sizeof(QRgb));
    fillPixels(first, stride, bottom - top, width, value);
    if (m_touched)
        m_touched(QRect(int(left), int(top), int(right - left), int(bottom - top)));
}

void Graphics::fillRect(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0)
        return;
    const bool coversAll =
        x <= 0 && y <= 0 && qint64(x) + w >= m_image.width() && qint64(y) + h >= m_image.height();
    if (coversAll && m_batch) {
        // Whatever waits to be written would be covered anyway. A paint's
        // fill of the whole picture waits in turn, to be written together
        // with the vertical lines that follow it.
        m_batch->dropPending();
        if (m_batchLines && !m_image.isNull()) {
            m_batch->putOffFill(toPixel(m_color));
            return;
        }
    }
    settle();
    fillClipped(x, y, w, h);
}

// The pen's corner walks the Bresenham path of the line; the pixels covered
// are the union of the pen rectangles at every corner position. Row by row
// that union is one run: the corners whose rectangle reaches the row form a
// contiguous stretch of the path, and x moves at most one pixel per step, so
// their rectangles overlap into [leftmost corner, rightmost corner + w). Each
// row's stretch is found by arithmetic, so only rows of the picture are
// visited, however far outside it the ends lie.
void Graphics::drawLine(int x1, int y1, int x2, int y2) {
    const qint64 w = m_penWidth;
    const qint64 h = m_penHeight;
    qint64 ax = x1, ay = y1, bx = x2, by = y2;
    if (ax == bx && m_batchLines) {
        m_batch->putOffLine(ax, std::min(ay, by), ax + w, std::max(ay, by) + h, toPixel(m_color));
        return;
    }
    settle();

    if (ax == bx || ay == by) {
        const qint64 left = std::min(ax, bx);
        const qint64 top = std::min(ay, by);
        fillClipped(left, top, std::max(ax, bx) - left + w, std::max(ay, by) - top + h);
        return;
    }

    const qint64 adx = std::llabs(bx - ax);
    const qint64 ady = std::llabs(by - ay);
    const bool xMajor = adx >= ady;
    // Walk along the major axis in increasing order, so a line and its reverse
    // give the same pixels.
    if ((xMajor && ax > bx) || (!xMajor && ay > by)) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const qint64 n = xMajor ? adx : ady;
    const qint64 minor = xMajor ? ady : adx;
    const bool minorForward = xMajor ? by > ay : bx > ax;

    const qint64 imgW = m_image.width();
    const qint64 imgH = m_image.height();
    const qint64 minX = std::min(ax, bx), maxX = std::max(ax, bx) + w;
    const qint64 rowFirst = std::max<qint64>(std::min(ay, by), 0);
    const qint64 rowEnd = std::min<qint64>(std::max(ay, by) + h, imgH);
    if (rowFirst >= rowEnd || maxX <= 0 || minX >= imgW)
        return;

    clearUpperVectorState();
    const QRgb value = toPixel(m_color);
    uchar *bits = m_image.bits();
    const qsizetype stride = m_image.bytesPerLine();
    qint64 doneLeft = imgW, doneRight = 0, doneTop = imgH, doneBottom = 0;

    const auto cornerX = [&](qint64 i) {
        if (xMajor)
            return ax + i;
        const qint64 off = minorOffset(i, minor, n);
        return minorForward ? ax + off : ax - off;
    };

    for (qint64 row = rowFirst; row < rowEnd; ++row) {
        // Steps whose corner y lies in [row - h + 1, row].
        qint64 first = 0, last = 0;
        if (xMajor) {
            // Corner y = ay +/- minorOffset(i): the wanted offsets form [kLo, kHi].
            const qint64 kLo = minorForward ? row - h + 1 - ay : ay - row;
            const qint64 kHi = minorForward ? row - ay : ay - row + h - 1;
            first = firstStepReaching(kLo, minor, n, n);
            last = std::min(firstStepReaching(kHi + 1, minor, n, n) - 1, n);
        } else {
            first = std::max<qint64>(row - h + 1 - ay, 0);
            last = std::min<qint64>(row - ay, n);
        }
        if (first > last)
            continue;
        const qint64 xa = cornerX(first), xb = cornerX(last);
        const qint64 left = std::max<qint64>(std::min(xa, xb), 0);
        const qint64 right = std::min<qint64>(std::max(xa, xb) + w, imgW);
        if (left >= right)
            continue;
        auto *line = reinterpret_cast<QRgb *>(bits + row * stride);
        std::fill(line + left, line + right, value);
        doneLeft = std::min(doneLeft, left);
        doneRight = std::max(doneRight, right);
        doneTop = std::min(doneTop, row);
        doneBottom = row + 1;
    }
    if (m_touched && doneLeft < doneRight)
        m_touched(QRect(int(doneLeft), int(doneTop), int(doneRight - doneLeft),
                        int(doneBottom - doneTop)));
}

QFont Graphics::textFont() {
    QFont font = QGuiApplication::font();
    font.setPixelSize(kTextPixelSize);
    return font;
}

namespace {

// The ink may reach a pixel past the advance and the font's height
// (antialiased edges, overhanging glyphs): one pixel more all round.
QRect measuredBounds(const QFontMetrics &metrics, const QString &text) {
    const QRect advance(0, -metrics.ascent(), metrics.horizontalAdvance(text), metrics.height());
    return metrics.boundingRect(text).united(advance).adjusted(-1, -1, 1, 1);
}

// Laying a text out (finding its glyphs and their places) costs more than
// drawing it, and measuring it for its bounds lays it out twice more (its
// advance and its ink); the texts a plot draws are the same in every window.
// Layout and bounds depend on nothing but the text, the font and the
// resolution the font is measured at, so they are kept under that key and a
// text drawn again is only drawn. A plot draws 17 texts, the readout three
// new ones at each step of a drag: a store is emptied when it is full rather
// than growing. A kept text takes about 1 KiB in both stores together.
struct TextKey {
    QString text;
    QFont font;
    int dpi; // 0: the desktop's, for metrics taken without a device
    bool operator==(const TextKey &) const = default;
};

size_t qHash(const TextKey &k, size_t seed = 0) {
    return qHashMulti(seed, k.text, k.font, k.dpi);
}

constexpr qsizetype kMaxKeptTexts = 256;

template <typename Value, typename Make>
const Value &kept(QHash<TextKey, Value> &store, TextKey key, Make make) {
    auto it = store.constFind(key);
    if (it == store.constEnd()) {
        if (store.size() >= kMaxKeptTexts)
            store.clear();
        Value made = make(key);
        it = store.insert(std::move(key), std::move(made));
    }
    return *it;
}

// A text's glyphs with their places, relative to the left end of its
// baseline. Drawn as glyph runs they give the pixels drawText gives.
struct LaidOutText {
    QList<QGlyphRun> runs;
    qreal ascent = 0;
};

// The stores hold on to fonts and their glyph tables, which must go before
// the application tears its fonts down: they are emptied then.
struct KeptTexts {
    QHash<TextKey, QRect> bounds;
    QHash<TextKey, LaidOutText> layouts;
};

void forgetKeptTexts();

KeptTexts &keptTexts() {
    static KeptTexts stores;
    static const bool forgetAtExit = (qAddPostRoutine(&forgetKeptTexts), true);
    (void)forgetAtExit;
    return stores;
}

void forgetKeptTexts() {
    keptTexts() = KeptTexts();
}

template <typename Metrics> QRect boundsWith(Metrics metrics, TextKey key, int x, int y) {
    return kept(keptTexts().bounds, std::move(key),
                [&](const TextKey &k) { return measuredBounds(metrics(), k.text); })
        .translated(x, y);
}

const LaidOutText &laidOut(const QString &text, const QFont &font, QPaintDevice *device) {
    return kept(keptTexts().layouts, TextKey{text, font, device->logicalDpiY()},
                [&](const TextKey &) {
                    QTextLayout layout(text, font, device);
                    layout.beginLayout();
                    // One line, laid out by endLayout without a width limit: however
                    // long the text, it stays on it.
                    QTextLine line = layout.createLine();
                    layout.endLayout();
                    return LaidOutText{layout.glyphRuns(), line.ascent()};
                });
}

} // namespace

QRect Graphics::textBounds(const QString &text, int x, int y) {
    if (text.isEmpty())
        return {};
    const QFont font = textFont();
    return boundsWith([&] { return QFontMetrics(font); }, TextKey{text, font, 0}, x, y);
}

QRect Graphics::drawString(const QString &text, int x, int y) {
    settle();
    if (m_image.isNull() || text.isEmpty())
        return {};
    const QFont font = textFont();
    std::optional<QPainter> own;
    QPainter *painter = nullptr;
    if (m_batch) {
        painter = &m_batch->textPainter(font);
    } else {
        painter = &own.emplace(&m_image);
        painter->setFont(font);
    }
    painter->setPen(QColor(toPixel(m_color)));
    const LaidOutText &laid = laidOut(text, font, &m_image);
    for (const QGlyphRun &run : laid.runs)
        painter->drawGlyphRun(QPointF(x, y - laid.ascent), run);
    const QRect clipped = boundsWith([painter] { return painter->fontMetrics(); },
                                     TextKey{text, font, m_image.logicalDpiY()}, x, y)
                              .intersected(m_image.rect());
    if (m_touched && !clipped.isEmpty())
        m_touched(clipped);
    return clipped;
}

base::Rgb Graphics::pixel(int x, int y) const {
    settle();
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return base::Rgb{0, 0, 0};
    const QRgb p = m_image.pixel(x, y);
    return base::Rgb{qRed(p), qGreen(p), qBlue(p)};
}

} // namespace platform

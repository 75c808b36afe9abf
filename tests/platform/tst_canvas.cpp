// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas: its picture (layout, erase, drawing order, texts, copies),
// its repaint rule, and a closed window dropping its picture.
#include "../support/CloseWindows.h"
#include "../support/RecordingDesktop.h"
#include "HostWindow.h"
#include "platform/controls/Controls.h"
#include "platform/window/Window.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <functional>
#include <utility>

using namespace platform;
using namespace base;

namespace {

// What a paint handler does first, after the erase that starts the paint.
enum class FirstPaint {
    Nothing,
    // Only the left half is filled, so the far side still has to show the erase.
    FillPart,
    // The whole picture is covered, with one pixel to spare on each side, so nothing of the erase
    // remains visible.
    FillPastEveryEdge,
    Read,
    ReadCanvas,
    DrawThroughCopy,
    DrawThroughCanvas,
    Text,
    Line,
};

// What a paint handler does around its vertical lines.
enum class AroundLines {
    Nothing,
    Fills,
    ColoursTakingTurns,
    Reads,
    CopyAndCanvasDraw,
    OtherDrawing,
    // Drawn without a fill first, so the lines lie directly on the erased picture.
    MoreThanWaitAtOnce,
};

// What happens to a canvas's picture between two texts of one graphics.
enum class BetweenTexts {
    Nothing,
    CopyTaken,
    Resize,
    Paint,
    SecondGraphicsDraws,
};

} // namespace

// Needed for the enum values to pass through the QVariant columns of the data functions.
Q_DECLARE_METATYPE(FirstPaint)
Q_DECLARE_METATYPE(AroundLines)
Q_DECLARE_METATYPE(BetweenTexts)

class TestCanvas : public QObject {
    Q_OBJECT

    RecordingDesktop m_desk;

private slots:
    // Runs after each data row too, so every row starts with no window left from the one before.
    void cleanup() { closeAllWindows(); }

    void closedWindowDropsItsPicture() {
        auto w = makeHost();
        auto *c = w->addControl<Canvas>("C", QRect(0, 0, 1024, 800), AnchorAll);
        int paints = 0;
        c->on.paint = [&](Graphics &g) {
            ++paints;
            g.setForeColor({0, 0, 255});
            g.fillRect(0, 0, g.width(), g.height());
        };
        c->paintNow();
        QCOMPARE(paints, 1);
        // The local pointer w still holds the window after the close, and the calls below on c
        // rely on that.
        w->close();
        QVERIFY(c->image().isNull());
        c->refresh();
        c->paintNow();
        c->handleResize(QSize(700, 400));
        {
            // Drawing on a closed canvas must be harmless: there is no picture to draw into, and
            // none may come back.
            Graphics g = c->graphics();
            g.drawLine(0, 0, 10, 10);
            g.drawString("x", 5, 5);
        }
        QCOMPARE(paints, 1);
        // The handler had filled the picture with blue, so black here is the answer for a missing
        // picture and not a leftover pixel.
        QCOMPARE(c->pixel(5, 5), (Rgb{0, 0, 0}));
    }

    void canvasPaintsOnlyWhenAsked() {
        auto w = makeHost();
        auto *c = w->addControl<Canvas>("C", QRect(0, 0, 630, 300), AnchorAll);
        int paints = 0;
        c->on.paint = [&](Graphics &g) {
            ++paints;
            g.setForeColor({0, 0, 0});
            g.fillRect(0, 0, g.width(), g.height());
        };
        // A new canvas owes its first paint without any refresh.
        QVERIFY(c->needsPaint());
        c->paintNow();
        QCOMPARE(paints, 1);
        QCOMPARE(c->pixel(10, 10), (Rgb{0, 0, 0}));
        // Drawing outside a paint stays in the picture through later exposes.
        {
            // The inner scope ends this graphics before the canvas is asked to paint again.
            Graphics g = c->graphics();
            g.setForeColor({255, 255, 255});
            g.fillRect(48, 220, 120, 60);
        }
        c->paintNow();
        // repaint() runs the widget's paint event at once; the count staying at 1 shows that an
        // expose uses the kept picture and does not call the handler.
        c->widget()->repaint();
        QCOMPARE(paints, 1);
        QCOMPARE(c->pixel(50, 230), (Rgb{255, 255, 255}));
        // A refresh repaints the whole picture.
        c->refresh();
        c->paintNow();
        QCOMPARE(paints, 2);
        QCOMPARE(c->pixel(50, 230), (Rgb{0, 0, 0}));
        // Valid columns are 0 to 629, so these two reads lie just outside on either side; they
        // must give black and not fail.
        QCOMPARE(c->pixel(-1, 0), (Rgb{0, 0, 0}));
        QCOMPARE(c->pixel(630, 0), (Rgb{0, 0, 0}));
    }

    void canvasFollowsWindowSize() {
        auto w = makeHost();
        auto *c = w->addControl<Canvas>("C", QRect(0, 0, 640, 478), AnchorAll);
        // The canvas fills the 640 x 478 content and is anchored on all sides, so it grows by the
        // same 384 and 322 pixels as the window. The picture must have the new size without a
        // paint being asked for.
        w->resizeContent(QSize(1024, 800));
        QCOMPARE(c->width(), 1024);
        QCOMPARE(c->height(), 800);
        QCOMPARE(c->image().size(), QSize(1024, 800));
    }

    // The canvas may lay its picture's rows out with padding (a 1024-pixel
    // row of exactly 4 KiB makes tall lines slow); whatever the layout, the
    // picture must read, draw and blit exactly as a plain image of its size.
    void canvasPictureMatchesAPlainImage_data() {
        QTest::addColumn<int>("width");
        // At 4 bytes a pixel this row takes 1024 * 4 = 4096 bytes; 1023 lies just below that, and
        // 5 is barely wider than the three-pixel pen.
        QTest::newRow("1024: rows of 4 KiB") << 1024;
        QTest::newRow("2048") << 2048;
        QTest::newRow("1023") << 1023;
        QTest::newRow("630") << 630;
        QTest::newRow("5") << 5;
    }

    void canvasPictureMatchesAPlainImage() {
        QFETCH(int, width);
        const int height = 40;
        const Rgb blue{0, 126, 255};
        // The same drawing runs on the canvas and on the plain image, so any difference comes from
        // the canvas's own handling of its picture.
        const auto draw = [&](Graphics &g) {
            g.setForeColor({0, 0, 0});
            g.fillRect(0, 0, g.width(), g.height());
            g.setForeColor(blue);
            g.setPenWidth(3);
            // A pen of 3 reaches from the given column to the right, so this covers columns 0 to
            // 2.
            g.drawLine(0, 0, 0, height);                     // first columns
            g.drawLine(width - 1, 2, width - 1, height - 3); // hangs over the right edge
            g.setPenWidth(1);
            // The end x is one past the last column, so the line must be cut off there and not run
            // on into the next row or the padding.
            g.drawLine(0, height - 1, width, height - 1); // last row
            g.setForeColor({255, 0, 0});
            g.drawLine(-3, 0, width + 3, height); // crosses every row
            g.drawString(QStringLiteral("Hz"), width / 2, 20);
        };

        auto w = makeHost();
        auto *c = w->addControl<Canvas>("C", QRect(0, 0, width, height), AnchorLeft | AnchorTop);
        c->on.paint = draw;
        c->paintNow();

        QImage plain(width, height, QImage::Format_RGB32);
        // A canvas paint starts from white, so the reference has to as well.
        plain.fill(Qt::white);
        Graphics reference(plain);
        draw(reference);

        const QImage &picture = c->image();
        QCOMPARE(picture.size(), QSize(width, height));
        QCOMPARE(picture.format(), QImage::Format_RGB32);
        // QImage compares pixels and not row lengths, so padding at the end of a row makes no
        // difference here.
        QVERIFY(picture == plain);
        // The last column holds the line's only visible pixels, and no row
        // spills into the next one.
        QCOMPARE(c->pixel(width - 1, 2), blue);
        // The line runs from row 2 to row height - 3, both included: rows 2 to 37 for a height of
        // 40.
        QCOMPARE(c->pixel(width - 1, height - 3), blue);
        // Row 1 is just above the line's start, so blue here would mean that the line began too
        // early or that a row spilled over.
        QCOMPARE(c->pixel(width - 1, 1) == blue, false);
        // Column 3 is the first one beside the wide line at the left edge and must still be
        // background. A narrower picture would have no such column.
        if (width > 4)
            QCOMPARE(c->pixel(3, 10), (Rgb{0, 0, 0}));
        for (const QPoint p : {QPoint(0, 0), QPoint(width - 1, 1), QPoint(width - 1, height - 1),
                               QPoint(width / 2, height / 2)}) {
            // Reading through the canvas and reading the image directly must agree, at corners and
            // in the middle.
            const QRgb q = picture.pixel(p);
            QCOMPARE(c->pixel(p.x(), p.y()), (Rgb{qRed(q), qGreen(q), qBlue(q)}));
        }

        // What the screen shows is the picture.
        const QImage shown = c->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), picture.size());
        QVERIFY(shown == picture);
    }

    // A copy of the picture that someone keeps must not change with later
    // drawing, and drawing must reach the canvas, not the copy; rows of 4 KiB
    // must not come back with the fresh picture.
    void canvasPictureCopiesStayApart() {
        auto w = makeHost();
        auto *c = w->addControl<Canvas>("C", QRect(0, 0, 1024, 30), AnchorLeft | AnchorTop);
        Rgb fill{0, 0, 0};
        c->on.paint = [&](Graphics &g) {
            g.setForeColor(fill);
            g.fillRect(0, 0, g.width(), g.height());
        };
        c->paintNow();
        // QImage shares its data until one side writes, so from here on the canvas must part from
        // this copy before it draws.
        const QImage black = c->image();

        // The handler holds fill by reference, so the next paint uses the new colour.
        fill = Rgb{0, 255, 0};
        c->refresh();
        c->paintNow();
        QCOMPARE(c->pixel(1023, 29), fill);
        QCOMPARE(QColor(black.pixel(1023, 29)), QColor(0, 0, 0));

        // A second copy is kept, this time ahead of drawing outside a paint, which has to part
        // from it just as a paint does.
        const QImage green = c->image();
        {
            Graphics g = c->graphics();
            g.setForeColor({255, 0, 0});
            g.drawLine(1023, 0, 1023, 29);
        }
        QCOMPARE(c->pixel(1023, 10), (Rgb{255, 0, 0}));
        QCOMPARE(c->pixel(1022, 10), fill);
        QCOMPARE(QColor(green.pixel(1023, 10)), QColor(0, 255, 0));
        // Parting from the copy made a new image, and Qt's own layout for 1024 pixels would be
        // exactly 4096 bytes a row; the padding has to be put back.
        QVERIFY(c->image().bytesPerLine() != 4096);

        // Resizing keeps the old picture where it fits.
        c->handleResize(QSize(1024, 40));
        QCOMPARE(c->image().size(), QSize(1024, 40));
        // Row 10 lies within the old height of 30 and keeps the red line; row 35 is new and must
        // be white.
        QCOMPARE(c->pixel(1023, 10), (Rgb{255, 0, 0}));
        QCOMPARE(c->pixel(1023, 35), (Rgb{255, 255, 255}));
        QVERIFY(c->image().bytesPerLine() != 4096);
    }

    // The erase that starts a paint: whatever the handler does first, the
    // picture it sees and leaves is the one an erase to white gives.
    void canvasPaintStartsErased_data() {
        QTest::addColumn<FirstPaint>("handler");
        QTest::addColumn<QColor>("corner");   // at (0, 0) after the paint
        QTest::addColumn<QColor>("farSide");  // at (99, 49)
        QTest::addColumn<QColor>("readBack"); // what the handler read at (1, 1)
        // An invalid QColor stands for "the handler read nothing"; it equals the untouched read
        // variable in the test below.
        const QColor white(255, 255, 255), red(255, 0, 0), none;
        QTest::newRow("draws nothing") << FirstPaint::Nothing << white << white << none;
        QTest::newRow("fills a part") << FirstPaint::FillPart << red << white << none;
        QTest::newRow("fills past every edge")
            << FirstPaint::FillPastEveryEdge << red << red << none;
        QTest::newRow("reads first") << FirstPaint::Read << white << white << white;
        QTest::newRow("reads the canvas first")
            << FirstPaint::ReadCanvas << white << white << white;
        QTest::newRow("draws through a copy")
            << FirstPaint::DrawThroughCopy << red << white << none;
        QTest::newRow("draws through the canvas")
            << FirstPaint::DrawThroughCanvas << red << white << none;
        // The text is drawn at (40, 30), away from both checked pixels, so these show only the
        // erase.
        QTest::newRow("text first") << FirstPaint::Text << white << white << none;
        QTest::newRow("line first") << FirstPaint::Line << red << white << none;
    }

    void canvasPaintStartsErased() {
        QFETCH(FirstPaint, handler);
        QFETCH(QColor, corner);
        QFETCH(QColor, farSide);
        QFETCH(QColor, readBack);

        auto w = makeHost();
        auto *c = w->addControl<Canvas>("C", QRect(0, 0, 100, 50), AnchorLeft | AnchorTop);
        const auto color = [](Rgb p) { return QColor(p.r, p.g, p.b); };
        // A dark picture first, so that a missing erase shows.
        c->on.paint = [](Graphics &g) {
            g.setForeColor({0, 0, 0});
            g.fillRect(0, 0, g.width(), g.height());
        };
        // This paint has to be finished before the handler is replaced, or there would be no dark
        // picture for the erase to remove.
        c->paintNow();

        QColor read;
        // Capturing locals by reference is fine here because the handler runs inside paintNow,
        // while they still exist.
        c->on.paint = [&](Graphics &g) {
            g.setForeColor({255, 0, 0});
            switch (handler) {
            case FirstPaint::Nothing:
                break;
            case FirstPaint::FillPart:
                g.fillRect(0, 0, 50, 50);
                break;
            case FirstPaint::FillPastEveryEdge:
                // From -1 with a size of 102 x 52, the fill spans columns -1 to 100 and rows -1 to
                // 50, one more than the 100 x 50 picture on each side.
                g.fillRect(-1, -1, 102, 52);
                break;
            case FirstPaint::Read:
                read = color(g.pixel(1, 1));
                break;
            case FirstPaint::ReadCanvas:
                // The canvas is asked here, not the graphics, so the erase must show through both
                // of its ways to read, pixel() and image(), while the paint is still running.
                read = color(c->pixel(1, 1));
                QCOMPARE(QColor(c->image().pixel(99, 49)), QColor(255, 255, 255));
                break;
            case FirstPaint::DrawThroughCopy: {
                // No colour is set on the copy: the red corner that is expected shows that it
                // takes over the colour of g.
                Graphics copy = g;
                copy.fillRect(0, 0, 2, 2);
                break;
            }
            case FirstPaint::DrawThroughCanvas: {
                // Unlike a copy, a graphics fetched from the canvas is given its own colour.
                Graphics other = c->graphics();
                other.setForeColor({255, 0, 0});
                other.fillRect(0, 0, 2, 2);
                break;
            }
            case FirstPaint::Text:
                g.drawString(QStringLiteral("x"), 40, 30);
                break;
            case FirstPaint::Line:
                g.drawLine(0, 0, 5, 0);
                break;
            }
        };
        c->refresh();
        c->paintNow();

        QCOMPARE(color(c->pixel(0, 0)), corner);
        QCOMPARE(color(c->pixel(99, 49)), farSide);
        // The image is checked besides pixel(), since both must show the finished picture.
        QCOMPARE(QColor(c->image().pixel(99, 49)), farSide);
        QCOMPARE(read, readBack);
    }

    // A paint's vertical lines are written later and together; whatever
    // the handler does between them, the picture and everything read
    // during the paint must be those of drawing each at once.
    void canvasPaintKeepsDrawingOrder_data() {
        QTest::addColumn<AroundLines>("handler");
        QTest::newRow("lines right after the erase") << AroundLines::Nothing;
        QTest::newRow("lines after a fill, another fill, lines") << AroundLines::Fills;
        QTest::newRow("colours taking turns over the same columns")
            << AroundLines::ColoursTakingTurns;
        QTest::newRow("reads between lines") << AroundLines::Reads;
        QTest::newRow("a copy and the canvas draw between lines") << AroundLines::CopyAndCanvasDraw;
        QTest::newRow("other drawing between lines") << AroundLines::OtherDrawing;
        QTest::newRow("more lines than wait at once") << AroundLines::MoreThanWaitAtOnce;
    }

    void canvasPaintKeepsDrawingOrder() {
        QFETCH(AroundLines, handler);
        const int width = 300, height = 120;
        const Rgb blue{0, 126, 255}, red{255, 0, 0}, green{0, 255, 0};
        // Both runs of draw, on the canvas and on the plain image, append the pixels they read
        // here.
        std::vector<Rgb> reads;
        // other: graphics besides the handler's; read: a pixel as the
        // handler's surroundings see it.
        const auto draw = [&](Graphics &g, const std::function<Graphics()> &other,
                              const std::function<Rgb(int, int)> &read) {
            // Draws count lines in neighbouring columns with uneven tops. With crowd(10, 40, 10)
            // and i = 8 the line stands at x = 18 and runs from 10 + 56 % 50 = 16 down to 70.
            const auto crowd = [&](int from, int count, int top) {
                for (int i = 0; i < count; ++i)
                    g.drawLine(from + i, top + (i * 7) % 50, from + i, top + 60);
            };
            // With a pen of 3, lines one column apart overlap by two columns, so the order of
            // different colours shows in the picture.
            g.setPenWidth(3);
            switch (handler) {
            case AroundLines::Nothing:
                g.setForeColor(blue);
                crowd(10, 40, 10);
                break;
            case AroundLines::Fills:
                g.setForeColor({0, 0, 0});
                g.fillRect(0, 0, width, height);
                g.setForeColor(blue);
                crowd(10, 40, 10);
                g.setForeColor({0, 0, 50});
                // This fill reaches past every edge and hides all the blue lines; any of them
                // written after it would show up as a difference.
                g.fillRect(-5, -5, width + 10, height + 10);
                g.setForeColor(red);
                crowd(30, 40, 30);
                break;
            case AroundLines::ColoursTakingTurns:
                g.setForeColor({0, 0, 0});
                g.fillRect(0, 0, width, height);
                for (int i = 0; i < 30; ++i) {
                    // Each line covers two columns of the one before but is shorter at both ends,
                    // from 5 + i to 100 - i. Grouping the lines by colour would therefore give
                    // another picture.
                    g.setForeColor(i % 2 ? red : blue);
                    g.drawLine(20 + i, 5 + i, 20 + i, 100 - i);
                }
                break;
            case AroundLines::Reads:
                g.setForeColor({0, 0, 0});
                g.fillRect(0, 0, width, height);
                g.setForeColor(blue);
                crowd(10, 40, 10);
                // Column 12 lies under the first three lines, which all reach down to row 70, so
                // the read must give blue even if they are still waiting to be written.
                reads.push_back(g.pixel(12, 60));
                crowd(100, 20, 0);
                // This read goes through the canvas on the first run, so lines drawn through g
                // must be visible there too.
                reads.push_back(read(101, 59));
                crowd(200, 20, 0);
                // No line comes near the corner; it must read as the black fill.
                reads.push_back(read(0, 0));
                reads.push_back(g.pixel(205, 59));
                break;
            case AroundLines::CopyAndCanvasDraw: {
                g.setForeColor({0, 0, 0});
                g.fillRect(0, 0, width, height);
                g.setForeColor(blue);
                crowd(10, 40, 10);
                Graphics copy = g;
                copy.setForeColor(red);
                // The red line lies over the blue ones, and the next crowd lies over part of it
                // again, so lines from g and from its copy must keep their common order.
                copy.drawLine(20, 0, 20, height);
                crowd(15, 10, 0);
                // On the canvas run this is a graphics of its own and not a copy of g, hence the
                // new colour and pen width.
                Graphics canvas = other();
                canvas.setForeColor(green);
                canvas.setPenWidth(2);
                canvas.drawLine(25, 0, 25, height);
                crowd(24, 5, 40);
                break;
            }
            case AroundLines::OtherDrawing:
                g.setForeColor({0, 0, 0});
                g.fillRect(0, 0, width, height);
                g.setForeColor(blue);
                crowd(10, 40, 10);
                // A horizontal line, a slanted one, a fill and a text each come between two crowds
                // over nearby columns, so each kind of drawing has to keep its place among the
                // vertical lines.
                g.drawLine(0, 50, width, 50);
                crowd(30, 10, 0);
                g.drawLine(0, 0, width, height);
                crowd(35, 10, 0);
                g.fillRect(12, 20, 5, 5);
                crowd(40, 10, 0);
                g.drawString(QStringLiteral("Hz"), 30, 40);
                crowd(45, 10, 20);
                break;
            case AroundLines::MoreThanWaitAtOnce:
                g.setForeColor(blue);
                for (int i = 0; i < 70000; ++i) {
                    // 37 and 298 have no common factor, so 298 lines in a row hit each column from
                    // 0 to 297 once; with the pen of 3 the last one reaches column 299.
                    const int x = (i * 37) % (width - 2);
                    // The ends come in either order: i = 1 goes down from 1 to 13, i = 19 goes up
                    // from 19 to 7, and i = 10 starts and ends at row 10.
                    g.drawLine(x, i % height, x, (i * 13) % height);
                    if (i == 68000)
                        g.setForeColor(red);
                }
                break;
            }
        };

        auto w = makeHost();
        auto *c = w->addControl<Canvas>("C", QRect(0, 0, width, height), AnchorLeft | AnchorTop);
        c->on.paint = [&](Graphics &g) {
            draw(
                g, [&] { return c->graphics(); }, [&](int x, int y) { return c->pixel(x, y); });
        };
        c->paintNow();
        // Takes the canvas's reads out and leaves the vector empty, so that the reference run
        // fills it from the start.
        const std::vector<Rgb> canvasReads = std::exchange(reads, {});

        QImage plain(width, height, QImage::Format_RGB32);
        plain.fill(Qt::white);
        // The reference graphics works directly on a plain image; it is the measure for what
        // drawing each line at once gives.
        Graphics reference(plain);
        draw(
            reference, [&] { return Graphics(plain); },
            [&](int x, int y) { return reference.pixel(x, y); });

        QVERIFY(c->image() == plain);
        // The sizes are compared first because the loop indexes both vectors; where the handler
        // reads nothing, both are empty.
        QCOMPARE(canvasReads.size(), reads.size());
        for (std::size_t i = 0; i < reads.size(); ++i)
            QCOMPARE(canvasReads[i], reads[i]);
    }

    // Texts drawn one after another share a painter. Whatever happens to
    // the picture between two texts, the second must land in the canvas's
    // picture as it is then, and nowhere else.
    void canvasTextsFollowThePicture_data() {
        QTest::addColumn<BetweenTexts>("between");
        QTest::newRow("nothing") << BetweenTexts::Nothing;
        QTest::newRow("a copy of the picture is taken") << BetweenTexts::CopyTaken;
        QTest::newRow("the canvas is resized") << BetweenTexts::Resize;
        QTest::newRow("a paint runs") << BetweenTexts::Paint;
        QTest::newRow("a second graphics draws") << BetweenTexts::SecondGraphicsDraws;
    }

    void canvasTextsFollowThePicture() {
        QFETCH(BetweenTexts, between);
        auto w = makeHost();
        auto *c = w->addControl<Canvas>("C", QRect(0, 0, 200, 100), AnchorLeft | AnchorTop);
        c->on.paint = [](Graphics &g) {
            g.setForeColor({0, 0, 0});
            // The black ground lets the test take any other colour as ink.
            g.fillRect(0, 0, g.width(), g.height());
        };
        c->paintNow();
        const QString text = QStringLiteral("Wq");
        // The bounds of a QRect are inclusive, so the rectangle has to lie wholly inside the
        // image, as all those used below do.
        const auto inkIn = [](const QImage &img, const QRect &r) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (img.pixel(x, y) != qRgb(0, 0, 0))
                        return true;
            return false;
        };
        // The two areas do not touch, and each text starts 10 to the right of and 25 below its
        // area's corner.
        const QRect first(0, 0, 60, 40), second(100, 50, 60, 40);

        QImage held;
        {
            // This graphics stays alive across the switch, so whatever it keeps from the first
            // text must not go stale when the picture changes.
            Graphics g = c->graphics();
            g.setForeColor({255, 255, 255});
            g.drawString(text, 10, 25);
            switch (between) {
            case BetweenTexts::Nothing:
                break;
            case BetweenTexts::CopyTaken:
                // The copy shares the picture's data at this point, so the second text must first
                // part the two.
                held = c->image();
                break;
            case BetweenTexts::Resize:
                // The canvas gets a picture of another size while g is alive. The strips added are
                // right of 200 and below 100, outside both areas, so they cannot be taken for ink.
                c->handleResize(QSize(220, 120));
                break;
            case BetweenTexts::Paint:
                c->refresh();
                // The paint runs while g is still alive and blackens the picture, so the first
                // text is lost and the second has to appear on the repainted one.
                c->paintNow();
                break;
            case BetweenTexts::SecondGraphicsDraws: {
                Graphics other = c->graphics();
                other.setForeColor({0, 0, 0});
                // Covers the whole picture, so the first text disappears. The colour set on other
                // must not affect g, which goes on drawing in white.
                other.fillRect(0, 0, 200, 100);
                break;
            }
            }
            g.drawString(text, 110, 75);
        }
        QVERIFY(inkIn(c->image(), second));
        // A paint erases the first text, a second graphics paints over it.
        QCOMPARE(inkIn(c->image(), first), between == BetweenTexts::Nothing ||
                                               between == BetweenTexts::CopyTaken ||
                                               between == BetweenTexts::Resize);
        if (between == BetweenTexts::CopyTaken) {
            // The kept copy has the first text, drawn before it was taken, and must not have the
            // second.
            QVERIFY(inkIn(held, first));
            QVERIFY(!inkIn(held, second));
        }
        // A new graphics afterwards draws into the same picture too.
        {
            Graphics g = c->graphics();
            g.setForeColor({255, 255, 255});
            g.drawString(text, 110, 30);
        }
        // This area ends at row 44, above the second text's area, which starts at row 50, so ink
        // here can only come from the new graphics.
        QVERIFY(inkIn(c->image(), QRect(100, 5, 60, 40)));
    }
};

QTEST_MAIN(TestCanvas)
#include "tst_canvas.moc"

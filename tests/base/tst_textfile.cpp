// SPDX-License-Identifier: GPL-3.0-or-later
#include "../support/TestDatabase.h"
#include "base/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

using namespace base;

// Checks how text is split into lines, how its encoding is chosen and when reading a file is
// refused or cut off. The rows of lines() go through both splitTextLines, on bytes in memory, and
// readTextLines, on a file with the same bytes, and the two must agree. initTestCase must run
// first, since it makes the folder, the pipe and the device link that unreadablePaths() looks up
// in m_dir. The last test writes files larger than kMaxTextFileBytes to show where reading ends.
class TestTextFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lines_data();
    void lines();
    void unreadablePaths_data();
    void unreadablePaths();
    void readingStopsAtTheSizeLimit_data();
    void readingStopsAtTheSizeLimit();

private:
    // Returns the full path of the written file, or an empty string when writing failed; callers
    // check for that before they read.
    QString writeFile(const QString &name, const QByteArray &bytes);
    TestDatabase m_dir;
};

void TestTextFile::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("sub")));
    // Reading either would never return: a pipe nobody writes to, and a
    // device that never ends.
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir.path(QStringLiteral("pipe.txt"))).constData(), 0600),
             0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_dir.path(QStringLiteral("zero.txt"))));
}

QString TestTextFile::writeFile(const QString &name, const QByteArray &bytes) {
    return m_dir.writeFile(name, bytes) ? m_dir.path(name) : QString();
}

void TestTextFile::lines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QStringList>("expected");

    const QString ae = QString::fromUtf8("ä");
    QTest::newRow("LF") << QByteArray("a\nb\n") << -1 << QStringList{"a", "b"};
    QTest::newRow("CR") << QByteArray("a\rb\r") << -1 << QStringList{"a", "b"};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << -1 << QStringList{"a", "b"};
    QTest::newRow("mixed") << QByteArray("a\nb\rc\r\nd") << -1 << QStringList{"a", "b", "c", "d"};
    // Only a CR directly followed by an LF makes one line end. In the order LF CR, the LF ends "a"
    // and the CR ends an empty line before "b".
    QTest::newRow("LF CR is two line ends")
        << QByteArray("a\n\rb") << -1 << QStringList{"a", "", "b"};
    // The first CR ends a line by itself and the CR LF after it ends a second one, so there are
    // two empty lines, not one or three.
    QTest::newRow("CR CR LF") << QByteArray("\r\r\n") << -1 << QStringList{"", ""};
    QTest::newRow("empty lines") << QByteArray("\n\n") << -1 << QStringList{"", ""};
    QTest::newRow("no final line end") << QByteArray("abc") << -1 << QStringList{"abc"};
    QTest::newRow("empty") << QByteArray() << -1 << QStringList{};
    QTest::newRow("only a line end") << QByteArray("\r\n") << -1 << QStringList{""};
    // The length 6 is given because a plain C string would end at the first NUL; the expected
    // texts carry their lengths for the same reason.
    QTest::newRow("NUL bytes kept")
        << QByteArray("a\0b\nc\0", 6) << -1
        << QStringList{QStringView(u"a\0b", 3).toString(), QStringView(u"c\0", 2).toString()};
    QTest::newRow("Latin-1") << QByteArray("K\xe4se\n") << -1 << QStringList{"K" + ae + "se"};
    QTest::newRow("UTF-8") << QByteArray("klano \xc6\x92") << -1
                           << QStringList{QString::fromUtf8("klano ƒ")};
    // The literal is split after the mark because "ab" would otherwise be read as further
    // hexadecimal digits of \xbf.
    QTest::newRow("UTF-8 BOM dropped") << QByteArray("\xef\xbb\xbf"
                                                     "ab\ncd")
                                       << -1 << QStringList{"ab", "cd"};
    QTest::newRow("BOM before Latin-1 dropped")
        << QByteArray("\xef\xbb\xbf\xe4") << -1 << QStringList{ae};
    // One encoding holds for all the lines returned. The first line alone would be a valid "ƒ",
    // but the \xe4 in the second is not UTF-8, so the first comes out as two Latin-1 characters.
    QTest::newRow("invalid UTF-8 later makes all Latin-1")
        << QByteArray("\xc6\x92\n\xe4") << -1 << QStringList{QString::fromLatin1("\xc6\x92"), ae};
    QTest::newRow("overlong UTF-8 is Latin-1")
        << QByteArray("\xc0\xaf") << -1 << QStringList{QString::fromLatin1("\xc0\xaf")};
    QTest::newRow("cut UTF-8 sequence is Latin-1")
        << QByteArray("a\xc6") << -1 << QStringList{QString::fromLatin1("a\xc6")};
    // The same bytes as two rows above in the Latin-1 case, but with one line wanted the \xe4 lies
    // outside it, so the first line stays UTF-8 and reads "ƒ".
    QTest::newRow("bytes after the wanted lines do not decide")
        << QByteArray("\xc6\x92\n\xe4") << 1 << QStringList{QString::fromUtf8("ƒ")};
    QTest::newRow("maxLines 0") << QByteArray("a\nb\n") << 0 << QStringList{};
    QTest::newRow("maxLines stops") << QByteArray("a\nb\nc\n") << 2 << QStringList{"a", "b"};
    QTest::newRow("maxLines beyond the end") << QByteArray("a\nb") << 5 << QStringList{"a", "b"};
    // The line is complete at the CR, and the LF that follows must neither add a line nor end up
    // in the text.
    QTest::newRow("maxLines stops at CR before LF")
        << QByteArray("a\r\nb") << 1 << QStringList{"a"};

    // Files are read in pieces of 64 KiB: the CR is the last byte of the
    // first piece and its LF the first of the next; they are one line end.
    const QByteArray first(64 * 1024 - 1, 'x');
    // 65535 times x puts the CR at offset 65535, the last byte of the first piece, and the LF at
    // offset 65536. If the CR were forgotten between pieces, an empty line would appear before
    // "y".
    const QByteArray split = first + "\r\ny\nz";
    QTest::newRow("CR LF split across pieces")
        << split << -1 << QStringList{QString::fromLatin1(first), "y", "z"};
    QTest::newRow("CR LF split across pieces, limited")
        << split << 2 << QStringList{QString::fromLatin1(first), "y"};
    // The single wanted line is complete at the end of the first piece, before the LF has been
    // seen.
    QTest::newRow("CR at the end of a piece, limited")
        << split << 1 << QStringList{QString::fromLatin1(first)};

    // Longer than one piece of 65536 bytes, so the line has to be put together from two.
    const QByteArray longLine(100000, 'q');
    QTest::newRow("100 000 characters")
        << longLine + "\nend" << -1 << QStringList{QString::fromLatin1(longLine), "end"};
    QTest::newRow("100 000 characters, limited")
        << longLine + "\nend" << 1 << QStringList{QString::fromLatin1(longLine)};
}

void TestTextFile::lines() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxLines);
    QFETCH(QStringList, expected);

    QCOMPARE(splitTextLines(bytes, maxLines), expected);

    const QString path = writeFile(QStringLiteral("lines.txt"), bytes);
    QVERIFY(!path.isEmpty());
    const std::optional<QStringList> read = readTextLines(path, maxLines);
    QVERIFY(read.has_value());
    QCOMPARE(*read, expected);
}

void TestTextFile::unreadablePaths_data() {
    QTest::addColumn<QString>("relative");
    QTest::newRow("missing file") << "no such file.txt";
    QTest::newRow("inside a missing folder") << "missing/file.txt";
    QTest::newRow("a folder") << "sub";
    QTest::newRow("a folder with slash") << "sub/";
    QTest::newRow("a named pipe") << "pipe.txt";
    QTest::newRow("a link to a device") << "zero.txt";
}

void TestTextFile::unreadablePaths() {
    QFETCH(QString, relative);
    // These paths must give no value, unlike an empty file, which gives an empty list. The pipe
    // and the device have to be refused before anything is read from them, with or without a line
    // limit.
    QVERIFY(!readTextLines(m_dir.path(relative)).has_value());
    QVERIFY(!readTextLines(m_dir.path(relative), 3).has_value());
}

void TestTextFile::readingStopsAtTheSizeLimit_data() {
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("lineLength");
    // 1 KiB lines end exactly at the limit; 1000-byte ones have one across it.
    QTest::newRow("all lines, the last ends at the limit") << -1 << 1024;
    // The line limit is far beyond what the file holds, so the size limit still decides, but by
    // way of a limited call.
    QTest::newRow("more lines than there are") << 100000000 << 1024;
    QTest::newRow("all lines, one across the limit") << -1 << 1000;
    QTest::newRow("limited, one across the limit") << 100000000 << 1000;
}

// Whatever follows the first kMaxTextFileBytes is not read, so a file of any
// size costs at most that much; a line the limit falls into is left out, not
// read short.
void TestTextFile::readingStopsAtTheSizeLimit() {
    QFETCH(int, maxLines);
    QFETCH(int, lineLength);

    // Lines of "x" past the limit, each ending with its number, then a line
    // that must not be read.
    QByteArray bytes;
    bytes.reserve(kMaxTextFileBytes + 2 * lineLength);
    // Runs until at least one whole line lies past the limit, so a reader that went too far would
    // return extra lines.
    for (int i = 0; bytes.size() < kMaxTextFileBytes + lineLength; ++i) {
        const QByteArray number = QByteArray::number(i);
        bytes += QByteArray(lineLength - 1 - number.size(), 'x') + number + '\n';
    }
    bytes += "beyond\n";
    const QString lined = writeFile(QStringLiteral("lined.txt"), bytes);
    QVERIFY(!lined.isEmpty());
    const std::optional<QStringList> read = readTextLines(lined, maxLines);
    QVERIFY(read.has_value());
    // The division drops the line that crosses the limit. Lines are numbered from 0, so the last
    // one read ends in whole - 1.
    const qsizetype whole = kMaxTextFileBytes / lineLength;
    QCOMPARE(read->size(), whole);
    QCOMPARE(read->last().size(), lineLength - 1);
    QVERIFY(read->last().endsWith(QString::number(whole - 1)));

    // A file four times the limit without a single line end (sparse, so it
    // costs the disk nothing).
    QFile sparse(m_dir.path(QStringLiteral("sparse.txt")));
    QVERIFY(sparse.open(QIODevice::WriteOnly));
    // Growing a file this way fills it with zero bytes, which are kept as characters and are not
    // line ends.
    QVERIFY(sparse.resize(4 * kMaxTextFileBytes));
    sparse.close();
    const std::optional<QStringList> one = readTextLines(sparse.fileName(), maxLines);
    QVERIFY(one.has_value());
    QCOMPARE(one->size(), 1);
    // With no line end before the limit, the one line is returned cut to the limit, one character
    // for each zero byte.
    QCOMPARE(one->first().size(), kMaxTextFileBytes);
}

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "../support/TestDatabase.h"
#include "base/FolderItem.h"

#include <QDir>
#include <QTest>

using namespace base;

// Checks the listing, naming, parent links, path cleaning and line reading of FolderItem against
// real entries on disk. Qt Test runs initTestCase first, which fills m_dir with the folders and
// files that later tests look up by name; if it fails, the other tests do not run. Each _data slot
// fills a table, and the slot of the same name runs once per row. The listing rows build their own
// subfolders, so they leave the entries made at the start untouched.
class TestFolderItem : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void listing_data();
    void listing();
    void kinds_data();
    void kinds();
    void childOfNone();
    void parentChainEndsAtRoot();
    void pathsAreCleaned_data();
    void pathsAreCleaned();
    void absolutePathRoundTrip();
    void readLines();

private:
    TestDatabase m_dir;
    // Gives each row of listing() a folder of its own (listing1, listing2 and so on), so entries
    // made for one row never show up in the next row's expected list.
    int m_rowCounter = 0;
};

void TestFolderItem::initTestCase() {
    QVERIFY(m_dir.isValid());
    QDir d(m_dir.path());
    QVERIFY(d.mkpath(QStringLiteral("folder")));
    // Creates both levels at once. "klano ƒ" must keep exactly one entry: kinds() expects a count
    // of 1 there, and absolutePathRoundTrip() takes item(1) to be "Flöte 1".
    QVERIFY(d.mkpath(QString::fromUtf8("klano ƒ/Flöte 1")));
    QVERIFY(m_dir.writeFile(QStringLiteral("five.txt"), "12345"));
    QVERIFY(m_dir.writeFile(QStringLiteral("empty.txt"), ""));
}

void TestFolderItem::listing_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("case-insensitive, then exact")
        << QStringList{"b", "A", "a", "C"} << QStringList{} << QStringList{"A", "a", "b", "C"};
    // All four names are equal when case is ignored, so only the exact comparison orders them.
    // Capitals have lower codes than small letters, which puts "AB" before "Ab" and "aB" before
    // "ab".
    QTest::newRow("exact order breaks all ties")
        << QStringList{"ab", "aB", "AB", "Ab"} << QStringList{}
        << QStringList{"AB", "Ab", "aB", "ab"};
    QTest::newRow("folders sort with files") << QStringList{"b.txt", "D"} << QStringList{"a", "C"}
                                             << QStringList{"a", "b.txt", "C", "D"};
    QTest::newRow("hidden entries left out")
        << QStringList{".hidden", "x", ".DS_Store"} << QStringList{".git"} << QStringList{"x"};
    // "10" comes before "9" because '1' sorts below '9', and "ƒ" (U+0192) follows "Z" by its code,
    // whatever the locale's own sorting would say.
    QTest::newRow("by text, not by number")
        << QStringList{"9", "10", "Z", QString::fromUtf8("ƒ klano")} << QStringList{}
        << QStringList{"10", "9", "Z", QString::fromUtf8("ƒ klano")};
    QTest::newRow("empty folder") << QStringList{} << QStringList{} << QStringList{};
}

void TestFolderItem::listing() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, expected);

    const QString path = m_dir.path(QStringLiteral("listing%1").arg(++m_rowCounter));
    QVERIFY(QDir().mkpath(path));
    for (const QString &f : files)
        QVERIFY(m_dir.writeFile(path + u'/' + f, "x"));
    for (const QString &f : folders)
        QVERIFY(QDir(path).mkdir(f));

    const FolderItem folder(path);
    QStringList names;
    for (const FolderItem &e : folder.entries()) {
        names << e.name();
        QCOMPARE(e.parent(), folder);
        QVERIFY(e.exists());
    }
    QCOMPARE(names, expected);

    // count() and item() must agree with entries(): the same entries in the same order, with
    // hidden ones left out of the count too.
    QCOMPARE(folder.count(), expected.size());
    // item() counts from 1 while the Qt list counts from 0, hence the i - 1.
    for (int i = 1; i <= folder.count(); ++i)
        QCOMPARE(folder.item(i).name(), expected[i - 1]);
    // Positions outside 1 to count() give a none item, including 0 and negative ones.
    QVERIFY(folder.item(0).isNone());
    QVERIFY(folder.item(-1).isNone());
    QVERIFY(folder.item(folder.count() + 1).isNone());
}

void TestFolderItem::kinds_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("isDirectory");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("count");

    // Length and count are 0 both for a missing entry and for an empty folder, so only exists()
    // and isDirectory() tell these rows apart.
    QTest::newRow("missing") << "no such thing" << false << false << qint64(0) << 0;
    QTest::newRow("folder") << "folder" << true << true << qint64(0) << 0;
    QTest::newRow("file") << "five.txt" << true << false << qint64(5) << 0;
    QTest::newRow("empty file") << "empty.txt" << true << false << qint64(0) << 0;
    QTest::newRow("name with spaces and non-ASCII")
        << QString::fromUtf8("klano ƒ") << true << true << qint64(0) << 1;
}

void TestFolderItem::kinds() {
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QFETCH(bool, isDirectory);
    QFETCH(qint64, length);
    QFETCH(int, count);

    const FolderItem top(m_dir.path());
    const FolderItem item = top.child(name);
    // An item may name something that is not on disk: the "missing" row still has a name and a
    // parent. None means that there is no path at all.
    QVERIFY(!item.isNone());
    QCOMPARE(item.name(), name);
    QCOMPARE(item.parent(), top);
    QCOMPARE(item.exists(), exists);
    QCOMPARE(item.isDirectory(), isDirectory);
    QCOMPARE(item.length(), length);
    QCOMPARE(item.count(), count);
}

// A none item answers each call here with none, false, 0 or no value, so a caller can chain
// child() and parent() and test only the end result. An empty path gives none as well, not the
// current folder.
void TestFolderItem::childOfNone() {
    const FolderItem none;
    QVERIFY(none.isNone());
    QVERIFY(!none);
    QVERIFY(none.child(QStringLiteral("x")).isNone());
    QVERIFY(none.parent().isNone());
    QVERIFY(!none.exists());
    QCOMPARE(none.count(), 0);
    QVERIFY(none.item(1).isNone());
    QVERIFY(!none.readLines().has_value());
    QVERIFY(FolderItem(QString()).isNone());
}

void TestFolderItem::parentChainEndsAtRoot() {
    FolderItem item = FolderItem(m_dir.path()).child(QStringLiteral("five.txt"));
    FolderItem last;
    int steps = 0;
    // The root's parent is none, which ends the loop. The bound of 1000 turns a root that returned
    // itself as its parent into a failed test instead of an endless loop.
    while (item && steps < 1000) {
        last = item;
        item = item.parent();
        ++steps;
    }
    QVERIFY(steps < 1000);
    QCOMPARE(last, FolderItem(QDir::rootPath()));
    QVERIFY(last.isDirectory());
    // The root path has nothing after its last slash, so its name needs a case of its own; it must
    // not come out empty.
    QVERIFY(!last.name().isEmpty());
    QVERIFY(!last.child(QStringLiteral("tmp")).isNone());
    // The root path already ends in a slash, unlike other folders. Joining a child to it and going
    // back up must lead to the same root; whether "tmp" exists does not matter.
    QCOMPARE(last.child(QStringLiteral("tmp")).parent(), last);
}

void TestFolderItem::pathsAreCleaned_data() {
    QTest::addColumn<QString>("spelling");
    QTest::addColumn<QString>("canonical");

    const QString base = QDir(m_dir.path()).absolutePath();
    QTest::newRow("trailing slash") << base + "/folder/" << base + "/folder";
    QTest::newRow("dot and dot-dot") << base + "/folder/./../folder" << base + "/folder";
    QTest::newRow("double slash") << base + "//folder" << base + "/folder";
    // A relative path is resolved against the current folder of the process, and nothing has to
    // exist there for the path to be cleaned.
    QTest::newRow("relative") << "some/file" << QDir::current().absoluteFilePath("some/file");
}

void TestFolderItem::pathsAreCleaned() {
    QFETCH(QString, spelling);
    QFETCH(QString, canonical);
    const FolderItem item(spelling);
    QCOMPARE(item.absolutePath(), QDir::toNativeSeparators(canonical));
    QCOMPARE(item, FolderItem(canonical));
}

void TestFolderItem::absolutePathRoundTrip() {
    const FolderItem top = FolderItem(m_dir.path()).child(QString::fromUtf8("klano ƒ"));
    const FolderItem inner = top.item(1);
    QCOMPARE(inner.name(), QString::fromUtf8("Flöte 1"));
    QCOMPARE(inner.parent().name(), QString::fromUtf8("klano ƒ"));

    // The path handed out must be accepted back and give an equal item, with the non-ASCII letters
    // of both levels intact.
    const FolderItem again(inner.absolutePath());
    QCOMPARE(again, inner);
    QVERIFY(again.isDirectory());
    QVERIFY(QFileInfo(inner.absolutePath()).isAbsolute());
}

void TestFolderItem::readLines() {
    const FolderItem top(m_dir.path());
    // Mixes the line ends on purpose: CR LF after "a", a lone CR after "b" and none after "c" must
    // give three lines.
    QVERIFY(m_dir.writeFile(QStringLiteral("lines.txt"), "a\r\nb\rc"));
    const FolderItem file = top.child(QStringLiteral("lines.txt"));
    const std::optional<QStringList> all = file.readLines();
    QVERIFY(all.has_value());
    QCOMPARE(*all, QStringList({"a", "b", "c"}));
    const std::optional<QStringList> first = file.readLines(1);
    QVERIFY(first.has_value());
    QCOMPARE(*first, QStringList({"a"}));
    // A folder and a missing entry both give no value, which a caller can tell apart from a list
    // of lines.
    QVERIFY(!top.child(QStringLiteral("folder")).readLines().has_value());
    QVERIFY(!top.child(QStringLiteral("missing")).readLines().has_value());
}

QTEST_GUILESS_MAIN(TestFolderItem)
#include "tst_folderitem.moc"

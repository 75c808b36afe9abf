// SPDX-License-Identifier: GPL-3.0-or-later
// The About window and the About command.

#include "../support/RecordingDesktop.h"
#include "../support/TestSession.h"
#include "about/AboutSettings.h"
#include "about/UeberFenster.h"
#include "app/App.h"
#include "instrument/InstrWindow.h"
#include "platform/application/MenuBar.h"
#include "platform/controls/Controls.h"
#include "platform/window/DocumentWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>
#include <QtTest>

using platform::Label;
using platform::PushButton;

namespace {

// The handbook page the build made, copied where the test program looks
// for it as the reader does in its build tree (guide/ beside the program),
// for as long as the object lives.
struct GuideBesideTest {
    QDir dir{QCoreApplication::applicationDirPath() + QStringLiteral("/guide")};
    bool ok = false;
    GuideBesideTest() {
        const QDir built(QStringLiteral(KLANO_BUILD_DIR "/guide"));
        if (!dir.mkpath(QStringLiteral(".")))
            return;
        const QStringList files = built.entryList(QDir::Files);
        ok = files.contains(QStringLiteral("klano-reader.html"));
        for (const QString &f : files)
            ok = (QFile::exists(dir.filePath(f)) ||
                  QFile::copy(built.filePath(f), dir.filePath(f))) &&
                 ok;
    }
    ~GuideBesideTest() { dir.removeRecursively(); }
};

} // namespace

class TstAbout : public QObject {
    Q_OBJECT

    platform::RecordingDesktop desk;

    // Returns the window the command has just shown. This works only while desk is the desktop:
    // with the toolkit's own modal loop the command would not come back until the window was
    // dismissed.
    static std::shared_ptr<UeberFenster> showAbout() {
        App()->_Ueber_Action();
        return UeberFenster::instance();
    }

private slots:
    void initTestCase() { startTestApplication(); }

    void cleanup() {
        if (QWidget *page = platform::documentWindow())
            delete page;
        closeAllWindows();
        desk.openedUrls.clear();
        desk.urlsOpen = true;
        desk.messages.clear();
        desk.modalRuns = 0;
    }

    void cleanupTestCase() {
        _Shutdown();
        // Handles events still waiting after the shutdown while the application object exists; it
        // is destroyed once the tests have returned.
        QCoreApplication::processEvents();
    }

    // Asking for the instance is not showing it: the window stays hidden until the command runs,
    // and a second request gives the same object.
    void createdHiddenOnFirstUse() {
        auto w = UeberFenster::instance();
        QVERIFY(w);
        QVERIFY(!w->isVisible());
        QCOMPARE(UeberFenster::instance(), w);
    }

    // Two rounds of show and OK on one window. The count of modal runs goes from 1 to 2, so the
    // second command runs the window modally again and does not merely make it visible.
    void aboutTwiceShowsTheSameWindow() {
        QVERIFY(App()->_Ueber_Action());
        auto first = UeberFenster::instance();
        QCOMPARE(desk.modalRuns, 1);
        QVERIFY(first->isVisible());
        first->control<PushButton>("PushButton1")->push();
        QVERIFY(!first->isVisible());

        QVERIFY(App()->_Ueber_Action());
        QCOMPARE(desk.modalRuns, 2);
        QCOMPARE(UeberFenster::instance(), first);
        QVERIFY(first->isVisible());
        QCOMPARE(first->control<Label>("Label1")->text(), UeberFenster::descriptionText());
        first->control<PushButton>("PushButton1")->push();
        QVERIFY(!first->isVisible());
    }

    void windowAndTexts() {
        auto w = showAbout();
        QCOMPARE(w->title(), QStringLiteral("Ueber den KLANO Reader"));
        QCOMPARE(w->contentSize(), QSize(384, 252));

        auto *ok = w->control<PushButton>("PushButton1");
        QVERIFY(ok);
        QCOMPARE(ok->geometry(), QRect(295, 224, 69, 20));
        QCOMPARE(ok->caption(), QStringLiteral("OK"));

        auto *label = w->control<Label>("Label1");
        QVERIFY(label);
        QCOMPARE(label->geometry(), QRect(16, 13, 352, 200));
        const QString text = label->text();
        // Character 13, the carriage return, separates the paragraphs, so four parts mean three
        // separators. The later check for u'\n' makes sure no second kind of line break is mixed
        // in.
        const QStringList paragraphs = text.split(QChar(13));
        QCOMPARE(paragraphs.size(), 4);
        QCOMPARE(paragraphs[0],
                 QStringLiteral("Der KLANO Reader ermöglicht die Darstellung der Frequenzspektren "
                                "der \"KLANO TIMBRE DATABASE\" von ") +
                     QString::fromUtf16(AboutSettings::kDatabaseAuthor) + u'.');
        QCOMPARE(paragraphs[1],
                 QStringLiteral("Bitte wählen Sie einen Instrumentenordner um die Liste der "
                                "vorhandenen Töne anzuzeigen. Dann kann jeweils ein Ton "
                                "(Mehrfachselektion ist möglich) über die Taste \"Zeigen\" in "
                                "einem eigenen Fenster dargestellt werden."));
        QCOMPARE(paragraphs[2], QStringLiteral("Wird die Maus im Spektral-Fenster gedrückt, werden "
                                               "die Werte und ggf. die Phase angezeigt."));
        QCOMPARE(paragraphs[3],
                 QStringLiteral("Im Menü Bearbeiten kann die Phasendarstellung und eine +20dB "
                                "Funktion eingeschaltet werden. Die Einstellung Breit eignet sich "
                                "für Projektion."));
        QVERIFY(!text.contains(u'\n'));
        QCOMPARE(label->textColor(), (base::Rgb{0, 0, 0}));

        auto *credit = w->control<Label>("StaticText1");
        QVERIFY(credit);
        QCOMPARE(credit->geometry(), QRect(12, 224, 141, 20));
        QCOMPARE(credit->text(), QString::fromUtf16(AboutSettings::kCredit));
        QCOMPARE(credit->textColor(), (base::Rgb{0, 0, 0}));

        auto *link = w->control<Label>("StaticText2");
        QVERIFY(link);
        QCOMPARE(link->geometry(), QRect(152, 224, 131, 20));
        QCOMPARE(link->text(), QString::fromUtf16(AboutSettings::kLinkText));
        QCOMPARE(link->textColor(), (base::Rgb{0, 0, 255}));
        // 12 points at the 72 dpi of the window design.
        QCOMPARE(credit->widget()->font().pixelSize(), 12);
        QCOMPARE(link->widget()->font().pixelSize(), 12);

        // A dialog of fixed size without a close box.
        QCOMPARE(w->widget()->minimumSize(), w->widget()->maximumSize());
        QVERIFY(!(w->widget()->windowFlags() & Qt::WindowCloseButtonHint));
    }

    // With the toolkit's own modal loop: while the About window is up it is
    // the modal window and an instrument window takes no clicks; OK ends the
    // command. The same click counts once the About window has gone.
    void modalUntilOk() {
        auto instr = InstrWindow::create();
        auto *phase = instr->control<platform::CheckBox>("Phase");
        // Clicks go to the QWindow and not to the check box's widget: that way they pass through
        // the toolkit's input handling, which holds back clicks on a window blocked by a modal
        // one.
        QWindow *instrWindow = instr->widget()->windowHandle();
        QVERIFY(instrWindow);
        // The point is given within the check box but the click is aimed at the window, so it has
        // to be converted to window coordinates.
        const QPoint onPhase = phase->widget()->mapTo(instr->widget(), QPoint(8, 10));
        // Both flags start with the value that fails its check, so the test cannot pass if the
        // callback below never runs.
        bool modal = false;
        bool phaseAtClick = true;
        // A zero timer fires when an event loop next runs, here the modal loop that the command
        // starts. The callback therefore acts while the command is still waiting.
        QTimer::singleShot(0, [&] {
            auto w = UeberFenster::instance();
            modal = w->isVisible() && QApplication::activeModalWidget() == w->widget();
            QTest::mouseClick(instrWindow, Qt::LeftButton, {}, onPhase);
            // Read before OK is pressed, so it is the state the click left while the About window
            // was still modal.
            phaseAtClick = phase->value();
            w->control<PushButton>("PushButton1")->push();
        });
        // Should OK never be pressed, the window goes anyway and the checks fail.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { UeberFenster::instance()->hide(); });
        // Ten seconds. The timer is a local object, so it is gone when the test returns and cannot
        // hide a window of a later test.
        guard.start(10000);
        // Without desk the command runs the real modal loop. desk is put back before the first
        // check, because a failing QVERIFY returns at once and would leave the later tests waiting
        // in real modal loops.
        platform::setDesktop(nullptr);
        const bool handled = App()->_Ueber_Action();
        platform::setDesktop(&desk);
        QVERIFY(handled);
        QVERIFY(modal);
        QVERIFY(!phaseAtClick);
        QVERIFY(!UeberFenster::instance()->isVisible());

        // Proves that the point does hit the check box: the click held back earlier was stopped by
        // the modal window and had not simply missed.
        QTest::mouseClick(instrWindow, Qt::LeftButton, {}, onPhase);
        QVERIFY(phase->value());
    }

    // The key goes to the window, not to the button, so it reaches OK as the default button. The
    // window ends up hidden but not closed, which is what lets instance() hand it out again.
    void returnPressesOk() {
        auto w = showAbout();
        QVERIFY(w->isVisible());
        QTest::keyClick(w->widget(), Qt::Key_Return);
        QVERIFY(!w->isVisible());
        QVERIFY(!w->isClosed());
    }

    // OK is the default button but not the cancel button: Escape, on the
    // button that holds the focus or on the window, leaves the window shown,
    // and OK still dismisses it afterwards.
    void escapeLeavesTheWindowShown_data() {
        QTest::addColumn<bool>("onButton");
        QTest::newRow("focus on OK") << true;
        QTest::newRow("on the window") << false;
    }
    void escapeLeavesTheWindowShown() {
        QFETCH(bool, onButton);
        auto w = showAbout();
        QVERIFY(w->isVisible());
        auto *ok = w->control<PushButton>("PushButton1");
        // Being the default button is what lets the Return sent to the window further down press
        // OK, whichever widget got Escape before.
        QVERIFY(ok->isDefault());
        QTest::keyClick(onButton ? ok->widget() : w->widget(), Qt::Key_Escape);
        QVERIFY(w->isVisible());
        QTest::keyClick(w->widget(), Qt::Key_Return);
        QVERIFY(!w->isVisible());
        QVERIFY(!w->isClosed());
    }

    // Under a large desktop font the description still fits its label with
    // room to spare, the credit and the link their 20-pixel lines.
    void textsFitUnderALargeDesktopFont() {
        const QFont saved = QApplication::font();
        QFont large = saved;
        large.setPointSize(14);
        QApplication::setFont(large);
        // Built directly and not through instance(), so that it is certain to be constructed while
        // the large font is set. The saved font returns right afterwards, before a failing check
        // could leave the large one to other tests.
        UeberFenster w;
        QApplication::setFont(saved);

        QWidget *description = w.control<Label>("Label1")->widget();
        QCOMPARE(description->size(), QSize(352, 200));
        const int needed = description->heightForWidth(352);
        // heightForWidth gives -1 for a widget whose height does not depend on its width; needed >
        // 0 keeps that from passing as a text that fits.
        QVERIFY2(needed > 0 && needed <= 200, qPrintable(QString::number(needed)));
        for (const char *name : {"StaticText1", "StaticText2"}) {
            QWidget *line = w.control<Label>(name)->widget();
            // The size hint is the room the text asks for under the large font, the widget's size
            // the room the fixed layout gives it. Both directions are compared, since a line can
            // be cut off at the side as well as below.
            QVERIFY2(line->sizeHint().width() <= line->width() &&
                         line->sizeHint().height() <= line->height(),
                     name);
        }
    }

    void linkOpensTheAddressOncePerPress() {
        auto w = showAbout();
        auto *link = w->control<Label>("StaticText2");
        QTest::mousePress(link->widget(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(link->widget(), Qt::LeftButton, {}, QPoint(5, 5));
        // One press and one release have gone by and one address is recorded, so the release does
        // not open it a second time.
        QCOMPARE(desk.openedUrls, QStringList{AboutSettings::guideUrl()});
        QVERIFY2(desk.openedUrls[0].startsWith(QStringLiteral("file:///")),
                 qPrintable(desk.openedUrls[0]));
        // No release follows this press, yet the count rises to 2: the link opens on the press
        // itself.
        QTest::mousePress(link->widget(), Qt::LeftButton, {}, QPoint(6, 6));
        QCOMPARE(desk.openedUrls.size(), 2);
        QVERIFY(w->isVisible());
        // The press is not claimed.
        QVERIFY(!w->StaticText2_MouseDown(1, 1));
    }

    // Who is credited: the project, and for the database the program that
    // made it and the sound font it came from; the link says what it opens.
    // No person, address or host is invented.
    void creditsNameWhatShips() {
        const QString credit = QString::fromUtf16(AboutSettings::kCredit);
        const QString author = QString::fromUtf16(AboutSettings::kDatabaseAuthor);
        const QString link = QString::fromUtf16(AboutSettings::kLinkText);
        QVERIFY2(credit.contains(QStringLiteral("Projekt KLANO Reader")), qPrintable(credit));
        QVERIFY2(author.contains(QStringLiteral("klano-analyse")), qPrintable(author));
        QVERIFY2(author.contains(QStringLiteral("FluidR3")), qPrintable(author));
        QVERIFY2(link.contains(QStringLiteral("Handbuch")), qPrintable(link));
        for (const QString &text : {credit, author, link})
            QVERIFY2(!text.contains(u'@') && !text.contains(QStringLiteral("www.")) &&
                         !text.contains(QStringLiteral("example")),
                     qPrintable(text));
    }

    // The guide is looked for beside the program alone: installed, two
    // levels up in share/doc; in the build tree, in guide/ beside it; else
    // the place the build installs it to. A folder of the guide's name is
    // no guide.
    void guideBesideTheProgram_data() {
        // Each row names the program's folder, the files and folders to create, and the guide
        // expected. All paths are relative to a temporary root, so the real installation plays no
        // part in what is created.
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("expected"); // relative, or empty: the installed place
        const QString installed = QStringLiteral("usr/share/doc/klano-reader/klano-reader.html");
        const QString built = QStringLiteral("build/guide/klano-reader.html");
        QTest::newRow("installed")
            << "usr/bin" << QStringList{installed} << QStringList{} << installed;
        QTest::newRow("build tree") << "build" << QStringList{built} << QStringList{} << built;
        // Both places hold a guide here, and the installed one has to win over guide/ beside the
        // program.
        QTest::newRow("installed beside a build tree")
            << "usr/bin" << QStringList{installed, "usr/bin/guide/klano-reader.html"}
            << QStringList{} << installed;
        // A guide lying directly in the program's folder, without guide/ in between, must not be
        // picked up.
        QTest::newRow("neither") << "usr/bin" << QStringList{"usr/bin/klano-reader.html"}
                                 << QStringList{} << QString();
        // The path exists but is a folder, so a search that only asked whether something is there
        // would wrongly accept it.
        QTest::newRow("a folder of its name")
            << "usr/bin" << QStringList{} << QStringList{installed} << QString();
    }
    void guideBesideTheProgram() {
        QFETCH(QString, program);
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QDir dir(root.path());
        QVERIFY(dir.mkpath(program));
        for (const QString &f : files) {
            // Opening a file for writing does not create the folders above it, so they are made
            // first. The file itself stays empty, since only its presence matters.
            QVERIFY(dir.mkpath(QFileInfo(dir.filePath(f)).path()));
            QFile file(dir.filePath(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        for (const QString &f : folders)
            QVERIFY(dir.mkpath(f));

        const QString url = AboutSettings::guideUrl(dir.filePath(program));
        const QUrl parsed(url);
        QVERIFY2(parsed.isLocalFile(), qPrintable(url));
        // The fallback lies outside the temporary root and its front part depends on the build, so
        // only two things can be checked: that it is not under the root, and how it ends.
        if (expected.isEmpty()) {
            QVERIFY2(!parsed.toLocalFile().startsWith(root.path()), qPrintable(url));
            QVERIFY2(parsed.toLocalFile().endsWith(
                         QStringLiteral("/share/doc/klano-reader/klano-reader.html")),
                     qPrintable(url));
        } else {
            QCOMPARE(parsed.toLocalFile(), QDir(root.path()).filePath(expected));
        }
    }

    void cursorOverTheLink() {
        auto w = showAbout();
        auto *link = w->control<Label>("StaticText2");
        // Enter and leave are sent as events straight to the label, so the result does not depend
        // on where the real pointer is.
        auto enter = [&] {
            QEnterEvent e(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
            QCoreApplication::sendEvent(link->widget(), &e);
        };
        auto leave = [&] {
            QEvent e(QEvent::Leave);
            QCoreApplication::sendEvent(link->widget(), &e);
        };
        enter();
        QCOMPARE(link->cursor(), HandCursor());
        QCOMPARE(HandCursor(), platform::CursorShape::PointingHand);
        leave();
        QCOMPARE(link->cursor(), platform::CursorShape::FourWayArrow);
        // A second entry has to bring the hand back after the leave replaced it, so the change is
        // not a one-time effect.
        enter();
        QCOMPARE(link->cursor(), platform::CursorShape::PointingHand);
    }

    // Closing hides the window and lets the close go ahead; the next About
    // command gets a fresh window.
    void closeHidesAndEnds() {
        // Holding this pointer keeps the closed window alive. It can still be asked for its state,
        // and the new window cannot come to lie at the same address, which makes the comparison
        // below meaningful.
        auto w = showAbout();
        w->close();
        QVERIFY(w->isClosed());
        QVERIFY(!w->isVisible());
        auto again = UeberFenster::instance();
        QVERIFY(again != w);
        QVERIFY(!again->isVisible());
    }

    // To a screen reader the window is a modal dialog that reads its
    // description with its title.
    void dialogToScreenReaders() {
        auto w = showAbout();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w->widget());
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Dialog);
        QVERIFY(iface->state().modal);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Ueber den KLANO Reader"));
        const QString description = iface->text(QAccessible::Description);
        // The spoken description separates its four paragraphs with newlines where the label uses
        // character 13. Turning them back must give exactly the label's text; the replacement
        // works on a copy because replace() changes the string it is called on.
        QCOMPARE(description.split(u'\n').size(), 4);
        QCOMPARE(QString(description).replace(u'\n', QChar(13)), UeberFenster::descriptionText());
    }

    // Tab goes from OK to the link; the link is a link with a press action.
    void linkFromTheKeyboard() {
        auto w = showAbout();
        w->activate();
        // QApplication::focusWidget() only reports a widget of the active window, so the focus
        // checks below would fail if the window had not become active yet.
        QVERIFY(QTest::qWaitForWindowActive(w->widget()));
        QWidget *ok = w->control<PushButton>("PushButton1")->widget();
        QWidget *link = w->control<Label>("StaticText2")->widget();
        ok->setFocus(Qt::TabFocusReason);
        QTest::keyClick(ok, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), link);
        // The second Tab returns to OK, so the link and OK are the only two stops in the window.
        QTest::keyClick(link, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ok);

        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(link);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Link);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Handbuch"));
        QVERIFY(iface->state().focusable);
        QAccessibleActionInterface *actions = iface->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // Follows the link the way assistive software does, with neither mouse nor key event.
        // Comparing the whole list shows that it opened exactly one address.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(desk.openedUrls, QStringList{AboutSettings::guideUrl()});
        QVERIFY(w->isVisible());
    }

    // opened is the number of addresses desk should have recorded after the key. The letter is the
    // counterexample: having the focus does not make the link react to just anything typed.
    void linkKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("opened");
        QTest::newRow("Return") << int(Qt::Key_Return) << 1;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << 1;
        QTest::newRow("Space") << int(Qt::Key_Space) << 1;
        QTest::newRow("a letter") << int(Qt::Key_H) << 0;
    }
    // Return and Space on the focused link open the handbook and leave the
    // window up; they do not press OK.
    void linkKeys() {
        QFETCH(int, key);
        QFETCH(int, opened);
        auto w = showAbout();
        w->activate();
        QVERIFY(QTest::qWaitForWindowActive(w->widget()));
        QWidget *link = w->control<Label>("StaticText2")->widget();
        link->setFocus(Qt::TabFocusReason);
        QTest::keyClick(link, Qt::Key(key));
        QCOMPARE(desk.openedUrls.size(), opened);
        // Return sent to the window presses OK and hides it, as returnPressesOk shows. Still being
        // visible means the focused link used the key itself.
        QVERIFY(w->isVisible());
    }

    // The reader built in a build tree finds the handbook page the build
    // made beside it: building the reader builds the page.
    void builtReaderFindsItsHandbook() {
        const QString url = AboutSettings::guideUrl(QStringLiteral(KLANO_BUILD_DIR));
        const QString expected = QStringLiteral(KLANO_BUILD_DIR "/guide/klano-reader.html");
        QCOMPARE(QUrl(url).toLocalFile(), expected);
        QVERIFY(QFileInfo(expected).isFile());
    }

    // Where nothing opens the handbook, the reader shows it itself, over the
    // About window, which stays up: the page's text and every picture.
    void noLauncherShowsTheHandbookItself_data() {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("press") << true;
        QTest::newRow("keyboard") << false;
    }
    void noLauncherShowsTheHandbookItself() {
        QFETCH(bool, byMouse);
        GuideBesideTest guide;
        QVERIFY(guide.ok);
        desk.urlsOpen = false;
        auto w = showAbout();
        if (byMouse)
            w->StaticText2_MouseDown(1, 1);
        else
            w->control<Label>("StaticText2")->follow();
        QCOMPARE(desk.openedUrls, QStringList{AboutSettings::guideUrl()});
        QVERIFY(desk.messages.isEmpty());
        QVERIFY(w->isVisible());

        QWidget *page = platform::documentWindow();
        QVERIFY(page);
        QVERIFY(page->isVisible());
        QCOMPARE(page->windowTitle(), QStringLiteral("KLANO Reader – Handbuch"));
        auto *browser = page->findChild<QTextBrowser *>();
        QVERIFY(browser);
        QVERIFY(browser->isReadOnly());
        const QString text = browser->toPlainText();
        QVERIFY2(text.startsWith(QStringLiteral("KLANO Reader – Handbuch")),
                 qPrintable(text.left(80)));
        QVERIFY(text.contains(QStringLiteral("Die Beispieldatenbank")));
        // Every picture the page names is loaded from beside it.
        QStringList pictures;
        for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat())
                    pictures << it.fragment().charFormat().toImageFormat().name();
        QVERIFY2(pictures.size() >= 3, qPrintable(pictures.join(u' ')));
        for (const QString &name : pictures) {
            const QVariant image =
                browser->document()->resource(QTextDocument::ImageResource, QUrl(name));
            QVERIFY2(image.isValid() && !image.value<QImage>().isNull(), qPrintable(name));
        }

        // A second press shows the same window again.
        w->StaticText2_MouseDown(1, 1);
        QCOMPARE(platform::documentWindow(), page);
        // OK dismisses the About window; the handbook stays to be read.
        w->control<PushButton>("PushButton1")->push();
        QVERIFY(!w->isVisible());
        QVERIFY(page->isVisible());
        page->close();
    }

    // While the About window is the modal window, the handbook it opened
    // takes the keyboard: Escape closes it.
    void handbookTakesInputOverTheModalWindow() {
        GuideBesideTest guide;
        QVERIFY(guide.ok);
        desk.urlsOpen = false;
        QPointer<QWidget> page;
        bool closedByKey = false;
        QTimer::singleShot(0, [&] {
            auto w = UeberFenster::instance();
            w->control<Label>("StaticText2")->follow();
            page = platform::documentWindow();
            if (page && QTest::qWaitForWindowExposed(page)) {
                QTest::keyClick(page->windowHandle(), Qt::Key_Escape);
                QCoreApplication::processEvents();
                closedByKey = !page || !page->isVisible();
            }
            w->control<PushButton>("PushButton1")->push();
        });
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { UeberFenster::instance()->hide(); });
        guard.start(10000);
        platform::setDesktop(nullptr);
        App()->_Ueber_Action();
        platform::setDesktop(&desk);
        QVERIFY(closedByKey);
    }

    // With the page missing, a message says where it belongs.
    void missingHandbookSaysWhere() {
        desk.urlsOpen = false;
        auto w = showAbout();
        const QString file = QUrl(AboutSettings::guideUrl()).toLocalFile();
        QVERIFY(!QFileInfo::exists(file));
        w->StaticText2_MouseDown(1, 1);
        QCOMPARE(desk.messages, QStringList{QStringLiteral("Das Handbuch wurde nicht gefunden. Es "
                                                           "gehört hierher:") +
                                            QChar(13) + file});
        QVERIFY(w->isVisible());

        desk.messages.clear();
        desk.urlsOpen = true;
        w->StaticText2_MouseDown(1, 1);
        QVERIFY(desk.messages.isEmpty());
    }

    void hasNoMenuHandlers() {
        auto w = UeberFenster::instance();
        // The names cover commands for closing, copying, showing phases and About itself; the
        // window must claim none of them.
        for (const char *name : {"AblageSchließen", "EditCopy", "BearbeitenPhase", "Ueber"})
            QVERIFY2(!w->hasMenuHandler(QString::fromUtf8(name)), name);
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included after it
// because the Q_OBJECT class is defined in this source file and the generated code needs its full
// definition.
QTEST_MAIN(TstAbout)
#include "tst_about.moc"

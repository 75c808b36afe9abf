// Window behaviour the program relies on: close handling exactly once,
// content sizes below the menu bar, anchoring, resize events, front window
// tracking and the default button.
#include "../support/TestSession.h"
#include "platform/Controls.h"
#include "platform/Desktop.h"
#include "platform/MenuBar.h"
#include "platform/Window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

using namespace platform;

namespace {

// The cases open one or two probe windows whose event overrides count closes, resizes and
// activations, act on them, and compare the counters with the window's state. They share the
// static list of open windows, the front window and one menu bar, which is set up before the first
// case; the open windows are closed after each. Content starts at 640 by 478 pixels and is limited
// to between 640 by 300 and 1280 by 800, and the resize case derives its expected geometry from
// these numbers.
WindowSettings docSettings() {
    WindowSettings s;
    s.title = QStringLiteral("Test");
    s.contentSize = QSize(640, 478);
    s.minimumSize = QSize(640, 300);
    s.maximumSize = QSize(1280, 800);
    return s;
}

class Probe : public Window {
public:
    explicit Probe(const WindowSettings &s = docSettings()) : Window(s) {
        // Leaves margins of 20 pixels at the right and 34 at the bottom, which AnchorAll keeps on
        // a resize. The button below keeps its size and its 6 pixels from the bottom.
        auto *list = addControl<ListBox>(QStringLiteral("List"), QRect(20, 14, 600, 430), AnchorAll,
                                         QStringList{QStringLiteral("A")});
        auto *button = addControl<PushButton>(QStringLiteral("Button"), QRect(20, 452, 110, 20),
                                              AnchorLeft | AnchorBottom, QStringLiteral("Go"));
        button->onAction = [this] { ++pushes; };
        setTabOrder({list, button});
        // Takes the control's name, not its caption "Go".
        setDefaultButton(QStringLiteral("Button"));
    }
    void Event_Close() override {
        // Counts before the hook runs, so a hook that closes the window again would show up as a
        // second count if the handling were entered twice.
        ++closes;
        if (onClose)
            onClose();
    }
    void Event_Resized() override { ++resizes; }
    void Event_Activate() override { ++activations; }

    int closes = 0;
    int resizes = 0;
    int activations = 0;
    int pushes = 0;
    // Empty unless a case sets it, hence the test before the call: calling an empty std::function
    // throws.
    std::function<void()> onClose;
};

std::shared_ptr<Probe> makeProbe(const WindowSettings &s = docSettings()) {
    auto w = std::make_shared<Probe>(s);
    Window::registerWindow(w);
    return w;
}

} // namespace

class TestWindow : public QObject {
    Q_OBJECT

    RecordingDesktop m_desk;
    // A member rather than a local of initTestCase, because setCurrent is given its address and
    // later cases still use it.
    MenuBar m_bar;

private slots:
    void initTestCase() {
        auto menu = std::make_unique<MenuItem>(MenuItemKind::Plain, QStringLiteral("M"));
        menu->setCaption(QStringLiteral("Menu"));
        m_bar.append(std::move(menu));
        MenuBar::setCurrent(&m_bar);
    }
    void cleanup() { closeAllWindows(); }

    void closeRunsHandlingOnce_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("close twice") << "twice";
        QTest::newRow("close from inside the close handling") << "nested";
        QTest::newRow("close box, then close") << "closebox";
    }
    void closeRunsHandlingOnce() {
        QFETCH(QString, how);
        auto w = makeProbe();
        // Captures a raw pointer: a shared one, stored in the window's own member, would form a
        // cycle and keep the window alive.
        if (how == "nested")
            w->onClose = [raw = w.get()] { raw->close(); };
        // Goes through Qt's close event, as the close box does, instead of Window::close.
        if (how == "closebox")
            w->widget()->close();
        // Both calls run for every data row, so closing is requested twice in the first row and
        // three times in the others, against one expected handling.
        w->close();
        w->close();
        QCOMPARE(w->closes, 1);
        QVERIFY(w->isClosed());
        QVERIFY(!w->isVisible());
        QVERIFY(Window::openWindows().empty());
        QCOMPARE(Window::frontWindow(), nullptr);
        // The object stays usable while referenced: its controls still answer.
        QCOMPARE(w->control<ListBox>("List")->columnCount(), 1);
    }

    void quitFromInsideCloseHandlingClosesTheRest() {
        Application app;
        auto first = makeProbe();
        auto second = makeProbe();
        // The quit arrives while the first window is still in its close handling. It has to close
        // the second window without running the first one's handling again.
        first->onClose = [&app] { app.quit(); };
        first->close();
        QCOMPARE(first->closes, 1);
        QCOMPARE(second->closes, 1);
        QVERIFY(Window::openWindows().empty());
    }

    void contentSizeExcludesMenuBar() {
        auto w = makeProbe();
        QCOMPARE(w->contentSize(), QSize(640, 478));
        // Only a lower bound, since the widget may also hold the menu bar. Control positions count
        // from the top of the content, so the list stays at y 14.
        QVERIFY(w->widget()->height() >= 478);
        QCOMPARE(w->control<ListBox>("List")->geometry(), QRect(20, 14, 600, 430));
    }

    void resizeAnchorsAndClamps_data() {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("content");
        QTest::newRow("larger") << QSize(800, 600) << QSize(800, 600);
        QTest::newRow("below minimum") << QSize(100, 100) << QSize(640, 300);
        QTest::newRow("above maximum") << QSize(5000, 5000) << QSize(1280, 800);
    }
    void resizeAnchorsAndClamps() {
        QFETCH(QSize, asked);
        QFETCH(QSize, content);
        auto w = makeProbe();
        w->resizeContent(asked);
        QCOMPARE(w->contentSize(), content);
        // Counted since construction: opening the window must add no resize event, and a clamped
        // request still gives exactly one.
        QCOMPARE(w->resizes, 1);
        // For 800 by 600, dw is 160 and dh 122: the list grows to 760 by 552 and the button moves
        // to y 574. At the minimum height dh is -178, which gives a list height of 252 and button
        // y 274.
        const int dw = content.width() - 640, dh = content.height() - 478;
        QCOMPARE(w->control<ListBox>("List")->geometry(), QRect(20, 14, 600 + dw, 430 + dh));
        QCOMPARE(w->control<PushButton>("Button")->geometry(), QRect(20, 452 + dh, 110, 20));
    }

    void frontWindowFollowsActivation() {
        auto a = makeProbe();
        auto b = makeProbe();
        a->activate();
        QCOMPARE(Window::frontWindow(), a.get());
        b->activate();
        QCOMPARE(Window::frontWindow(), b.get());
        // Lower bounds, because opening a window may activate it as well.
        QVERIFY(a->activations >= 1);
        QVERIFY(b->activations >= 1);
        // Closing the front window must hand the front back to the one still open.
        b->close();
        QCOMPARE(Window::frontWindow(), a.get());
    }

    void returnPushesEnabledDefaultButton_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("pushes");
        QTest::newRow("Return, enabled") << true << int(Qt::Key_Return) << 1;
        QTest::newRow("Enter, enabled") << true << int(Qt::Key_Enter) << 1;
        QTest::newRow("Return, disabled") << false << int(Qt::Key_Return) << 0;
    }
    void returnPushesEnabledDefaultButton() {
        QFETCH(bool, enabled);
        QFETCH(int, key);
        QFETCH(int, pushes);
        auto w = makeProbe();
        w->control<PushButton>("Button")->setEnabled(enabled);
        // The list has the focus; it leaves Return to its window.
        QWidget *list = w->control<ListBox>("List")->widget();
        // Sent to the list, not the window: Qt passes a key press that a widget ignores on to its
        // parent. The click is a press and a release, which together must push the button no more
        // than once.
        QTest::keyClick(list, Qt::Key(key));
        QCOMPARE(w->pushes, pushes);
    }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"

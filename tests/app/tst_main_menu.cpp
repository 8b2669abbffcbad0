// The main menu window: its stored definition, its menu, the players it opens modally, and the
// two ways the program ends.
#include "app/main_menu_window.h"
#include "app/start_up.h"
#include "forms/message_box.h"
#include "forms/registry.h"
#include "run_until_ended.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QtTest>

using app::MainMenuWindow;

namespace {

// The window is looked up by name on each call because startUp and destroyAll replace it; after it
// is gone, the lookup and qobject_cast give null.
MainMenuWindow* mainMenu() {
    return qobject_cast<MainMenuWindow*>(forms::find(QStringLiteral("frmOrvoMedia")));
}

QAction* item(const char* name) {
    return mainMenu()->findChild<QAction*>(QLatin1String(name));
}

// Runs `inside` while the action's handler is blocked in its modal showing; a player left open
// by a failed check is closed, so that the handler returns.
void whileShown(const char* action, const std::function<void()>& inside) {
    // Queued with a zero delay, so it runs only once trigger() below is inside the player's modal
    // showing and that showing's event loop runs queued calls.
    QTimer::singleShot(0, mainMenu(), [inside] {
        inside();
        if (QWidget* player = QApplication::activeModalWidget())
            player->close();
    });
    // Returns only when the modal player has closed, which the queued call above makes sure of.
    item(action)->trigger();
}

using apptest::runUntilEnded;

} // namespace

class TestMainMenu : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void storedDefinition();
    void menuTree();
    void playerItemsOpenTheirPlayerModally_data();
    void playerItemsOpenTheirPlayerModally();
    void aPlayerIsCreatedAfreshAtEveryShowing();
    void aMovedWindowKeepsItsPlaceUntilUnloaded_data();
    void aMovedWindowKeepsItsPlaceUntilUnloaded();
    void thirtyTwoBitVersionDoesNothing();
    void exitEndsTheProgramAtOnce();
    void closingTheFrameEndsTheProgram();
};

// Each test starts the program afresh and waits until the main menu is on screen.
void TestMainMenu::init() {
    app::startUp();
    QVERIFY(QTest::qWaitForWindowExposed(mainMenu()));
}

// Flushing deferred deletes makes windows removed with deleteLater actually go away before the
// next test's startUp.
void TestMainMenu::cleanup() {
    forms::destroyAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestMainMenu::storedDefinition() {
    MainMenuWindow* window = mainMenu();
    const QString title = window->windowTitle();
    // 43 is the 17 leading blanks plus the 26 characters of "OrvoMedia MultiMedia Suite".
    QCOMPARE(title.size(), 43);
    QCOMPARE(title, QString(17, u' ') + QStringLiteral("OrvoMedia MultiMedia Suite"));
    QVERIFY(window->isActiveWindow());
    QVERIFY(!window->isMaximized() && !window->isMinimized());
    // The client area, below the menu bar, is where and as big as stored (twips / 15).
    QCOMPARE(window->client()->mapToGlobal(QPoint(0, 0)), QPoint(109, 125));
    QCOMPARE(window->client()->size(), QSize(446, 269));
    QVERIFY(!window->windowIcon().isNull());
    // The window has direct children, such as the menu bar and client area, while the client area
    // itself holds none.
    QVERIFY(window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size() > 0);
    QCOMPARE(window->client()->findChildren<QWidget*>().size(), 0); // no child controls
}

void TestMainMenu::menuTree() {
    QMenuBar* bar = mainMenu()->menuBar();
    const QList<QAction*> top = bar->actions();
    QCOMPARE(top.size(), 2);
    QCOMPARE(top[0]->text(), QStringLiteral("&File"));
    QCOMPARE(top[0]->objectName(), QStringLiteral("mnuFile"));
    QCOMPARE(top[1]->text(), QStringLiteral("32 bit Version"));
    QCOMPARE(top[1]->objectName(), QStringLiteral("mnu32bit"));
    // "32 bit Version" is an item on the bar itself, with no drop-down.
    QVERIFY(!top[1]->menu());

    const QList<QAction*> file = top[0]->menu()->actions();
    // Parallel lists, index by index; the separator's caption is the empty string.
    const QStringList names{"mnuWavPlayer", "mnuMIDIPlayer", "mnuAVIPlayer",
                            "mnuCDPlayer",  "mnuSep1",       "mnuExit"};
    const QStringList captions{
        "Orvo&Wav Player", "Orvo&MIDI Player", "Orvo&AVI Player", "Orvo&CD Player", "", "&Exit"};
    QCOMPARE(file.size(), names.size());
    for (int i = 0; i < file.size(); ++i) {
        QCOMPARE(file[i]->objectName(), names[i]);
        QCOMPARE(file[i]->text(), captions[i]);
        QCOMPARE(file[i]->isSeparator(), names[i] == QLatin1String("mnuSep1"));
    }
    // Checks all eight actions: the six File entries and the two top-level ones.
    for (QAction* action : file + top) {
        QVERIFY(action->isEnabled() && action->isVisible() && !action->isChecked());
        QVERIFY(action->shortcut().isEmpty());
    }
}

void TestMainMenu::playerItemsOpenTheirPlayerModally_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("client"); // pixels
    QTest::addColumn<QColor>("background");
    // An invalid colour means the row's background is not checked; the wave and CD players pass
    // Form no background.
    const QColor none, grey(192, 192, 192);
    QTest::newRow("wave") << "mnuWavPlayer"
                          << "frmKavnor" << QString(12, u' ') + "OrvoMedia Wave Player"
                          << QRect(96, 157, 372, 285) << none;
    QTest::newRow("MIDI") << "mnuMIDIPlayer"
                          << "frmMIDI" << QString(23, u' ') + "OrvoMIDI Player"
                          << QRect(88, 122, 491, 318) << grey;
    QTest::newRow("AVI") << "mnuAVIPlayer"
                         << "frmAvi" << QString(19, u' ') + "OrvoMedia AVI Player"
                         << QRect(99, 139, 435, 163) << grey;
    QTest::newRow("CD") << "mnuCDPlayer"
                        << "frmCD" << QString(26, u' ') + "OrvoMedia CD-Player"
                        << QRect(73, 121, 491, 314) << none;
}

void TestMainMenu::playerItemsOpenTheirPlayerModally() {
    QFETCH(QString, action);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QRect, client);
    QFETCH(QColor, background);

    bool checked = false;
    // A failing QVERIFY inside the lambda only leaves the lambda, so checked stays false and the
    // QVERIFY after the showing reports it.
    whileShown(action.toLatin1().constData(), [&] {
        auto* player = qobject_cast<forms::Form*>(QApplication::activeModalWidget());
        QVERIFY(player);
        QCOMPARE(player->objectName(), window);
        QCOMPARE(player->windowTitle(), caption);
        QCOMPARE(QRect(player->client()->mapToGlobal(QPoint(0, 0)), player->client()->size()),
                 client);
        if (background.isValid())
            QCOMPARE(player->client()->palette().color(QPalette::Window), background);
        // The main menu stays visible but takes no input while the player is open.
        QVERIFY(mainMenu()->isVisible());
        QCOMPARE(player->windowModality(), Qt::ApplicationModal);
        // Alt+F goes to the main menu's window; if any popup opens, walking up to its top-level
        // owner must reach the player, not the main menu.
        QTest::keyClick(mainMenu()->windowHandle(), Qt::Key_F, Qt::AltModifier);
        if (QWidget* popup = QApplication::activePopupWidget()) {
            QWidget* owner = popup;
            while (owner->parentWidget())
                owner = owner->parentWidget();
            QCOMPARE(owner, player); // at most the player's own menu
            popup->close();
        }
        checked = true;
        player->close(); // through its frame: unloaded at once
    });
    QVERIFY(checked);
    // Closing through the frame unloads the player, so the name lookup finds nothing afterwards.
    QVERIFY(!forms::find(window));
    QVERIFY(!QApplication::activeModalWidget());
}

// The caption changed on the first showing must not survive into the second, which shows that a
// new window is built each time.
void TestMainMenu::aPlayerIsCreatedAfreshAtEveryShowing() {
    QPointer<QWidget> first;
    whileShown("mnuWavPlayer", [&] {
        first = QApplication::activeModalWidget();
        first->setWindowTitle(QStringLiteral("changed during the visit"));
        first->close();
    });
    // QTRY waits, since the first window may be deleted only once deferred deletes run.
    QTRY_VERIFY(first.isNull());
    QString caption;
    whileShown("mnuWavPlayer", [&] {
        caption = QApplication::activeModalWidget()->windowTitle();
        QApplication::activeModalWidget()->close();
    });
    QCOMPARE(caption, QString(12, u' ') + "OrvoMedia Wave Player");
}

void TestMainMenu::aMovedWindowKeepsItsPlaceUntilUnloaded_data() {
    QTest::addColumn<QString>("action"); // the player item; empty for the main menu itself
    QTest::addColumn<QRect>("client");   // stored, pixels
    QTest::newRow("main menu") << "" << QRect(109, 125, 446, 269);
    QTest::newRow("wave player") << "mnuWavPlayer" << QRect(96, 157, 372, 285);
    QTest::newRow("AVI player") << "mnuAVIPlayer" << QRect(99, 139, 435, 163);
}

// The stored place is where a window opens; once the user has moved and resized it, it stays
// there through minimise and restore and any other hiding and showing, until it is unloaded.
void TestMainMenu::aMovedWindowKeepsItsPlaceUntilUnloaded() {
    QFETCH(QString, action);
    QFETCH(QRect, client);
    const auto clientOf = [](forms::Form* window) {
        return QRect(window->client()->mapToGlobal(QPoint(0, 0)), window->client()->size());
    };
    const auto moveAndRestore = [&](forms::Form* window) {
        QCOMPARE(clientOf(window), client);
        // Moves and resizes to an arbitrary place, then records the geometry the window manager
        // actually gave it.
        window->setGeometry(301, 320, 500, 350);
        const QRect moved = window->geometry();
        window->showMinimized();
        QTRY_VERIFY(window->isMinimized());
        window->showNormal();
        QTRY_VERIFY(!window->isMinimized());
        QCOMPARE(window->geometry(), moved);
        window->hide();
        window->show();
        QCOMPARE(window->geometry(), moved);
    };
    // Wraps whileShown so that the check runs on the modal player, and fails the test if it never
    // got there.
    const auto inPlayer = [&](const std::function<void(forms::Form*)>& check) {
        bool checked = false;
        whileShown(action.toLatin1().constData(), [&] {
            auto* player = qobject_cast<forms::Form*>(QApplication::activeModalWidget());
            QVERIFY(player);
            check(player);
            checked = true;
        });
        QVERIFY(checked);
    };

    // The main menu is not shown through an item, so it is destroyed and started again to prove
    // that the stored place comes back.
    if (action.isEmpty()) {
        moveAndRestore(mainMenu());
        forms::destroyAll();
        app::startUp();
        QVERIFY(QTest::qWaitForWindowExposed(mainMenu()));
        QCOMPARE(clientOf(mainMenu()), client);
        return;
    }
    inPlayer(moveAndRestore);
    // The next showing creates it afresh: at the stored place again.
    inPlayer([&](forms::Form* player) { QCOMPARE(clientOf(player), client); });
}

void TestMainMenu::thirtyTwoBitVersionDoesNothing() {
    // Counts top-level widgets, so any window the item might create would show up as a change.
    const auto before = QApplication::topLevelWidgets().size();
    item("mnu32bit")->trigger();
    QCOMPARE(QApplication::topLevelWidgets().size(), before);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(mainMenu()->isVisible());
    // The menu bar stays usable: a player still opens.
    bool opened = false;
    whileShown("mnuCDPlayer", [&] {
        opened = true;
        QApplication::activeModalWidget()->close();
    });
    QVERIFY(opened);
}

void TestMainMenu::exitEndsTheProgramAtOnce() {
    int asked = 0;
    // The presenter counts every message box request and answers each; the count staying 0 shows
    // that Exit asks nothing.
    auto previous = forms::setMessagePresenter([&](const forms::MessageRequest&) {
        ++asked;
        return 6;
    });
    // Queued so that the trigger fires inside runUntilEnded's event loop, which it must end.
    QTimer::singleShot(0, mainMenu(), [] { item("mnuExit")->trigger(); });
    // 0 means the program ended by itself within the guard's 5 seconds; the guard would return -1.
    QCOMPARE(runUntilEnded(), 0);
    forms::setMessagePresenter(previous);
    QCOMPARE(asked, 0);
    // The window may already be destroyed, or still exist but hidden; either way it is no longer
    // shown.
    QVERIFY(!mainMenu() || !mainMenu()->isVisible());
}

void TestMainMenu::closingTheFrameEndsTheProgram() {
    // Closing through the frame, and not through Exit, must end the loop just the same.
    QTimer::singleShot(0, mainMenu(), [] { mainMenu()->close(); });
    QCOMPARE(runUntilEnded(), 0);
    // Unlike Exit, closing the frame also removes the main menu from the registry.
    QVERIFY(!mainMenu());
}

QTEST_MAIN(TestMainMenu)
#include "tst_main_menu.moc"

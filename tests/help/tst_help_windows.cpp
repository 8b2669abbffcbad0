// The four help windows as help::showHelp shows them: their stored look, the focus and tab
// order at opening, the ways the Ok button and the frame end the modal showing, and text typed
// into an instruction line lasting only while the window does.
#include "controls/multimedia_control.h"
#include "forms/client_area.h"
#include "forms/form.h"
#include "forms/registry.h"
#include "help/help_windows.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using help::Topic;

// Registers Topic with the meta-type system so that test data columns can hold it and QFETCH can
// read it back.
Q_DECLARE_METATYPE(Topic)

namespace {

// Background expected of every client area, of the text boxes and of the frmHCD labels that are
// not white; compared by exact colour equality.
const QColor kGrey(192, 192, 192);
const QColor kWhite(255, 255, 255);

// Pairs a topic with the object name that forms::find looks up once showHelp has opened that
// topic's window.
struct Window {
    Topic topic;
    const char* name;
};
constexpr Window kWindows[] = {
    {Topic::Wave, "frmHWAV"},
    {Topic::Midi, "frmHMIDI"},
    {Topic::Cd, "frmHCD"},
    {Topic::Avi, "frmHAVI"},
};
// Skips kWindows[2], frmHCD, whose instruction lines are labels; these are the three windows that
// open with focus in txtHelp1.
constexpr Window kTextBoxWindows[] = {kWindows[0], kWindows[1], kWindows[3]};

// Converts twips to pixels at a fixed 15 twips per pixel, truncating each field: QRect(810, 1905,
// 6690, 4035) becomes QRect(54, 127, 446, 269).
QRect pixels(const QRect& twips) {
    return QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15);
}

// Gives "(none)" for a null widget, so a focus check reports a readable mismatch instead of
// dereferencing null when nothing has focus.
QString nameOf(const QWidget* widget) {
    return widget ? widget->objectName() : QStringLiteral("(none)");
}

} // namespace

class TestHelpWindows : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test row: forms left from one row are destroyed, so forms::find in the next
    // row can only see the window that row opened.
    void cleanup();

    void windowAsStored_data();
    void windowAsStored();
    void instructionLines_data();
    void instructionLines();
    void okButtonAndIdleStrip_data();
    void okButtonAndIdleStrip();
    void focusAtOpeningAndTabOrder_data();
    void focusAtOpeningAndTabOrder();
    void endingTheShowing_data();
    void endingTheShowing();
    void enterAndEscInATextBoxCloseNothing_data();
    void enterAndEscInATextBoxCloseNothing();
    void typedTextIsGoneAtTheNextShowing_data();
    void typedTextIsGoneAtTheNextShowing();

private:
    bool showAnd(Topic topic, const QString& name, const std::function<void(forms::Form*)>& act);
};

void TestHelpWindows::cleanup() {
    forms::destroyAll();
    // Objects released with deleteLater are deleted only when deferred-delete events are
    // processed, and this forces that now rather than at some later loop turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Shows the help window through showHelp and runs `act` on it inside the modal showing. Returns
// whether `act` ended the showing; if it did not, the window is unloaded here so that a failed
// check never leaves the test waiting.
bool TestHelpWindows::showAnd(Topic topic, const QString& name,
                              const std::function<void(forms::Form*)>& act) {
    // Set only by the unloaded signal while act runs; the unload done afterwards here is not
    // counted.
    bool endedByAct = false;
    bool wasShown = false;
    QPointer<forms::Form> shown;
    // Queued before showHelp, which blocks in the modal showing, so this lambda runs inside that
    // showing's event loop.
    QTimer::singleShot(0, this, [&] {
        shown = forms::find(name);
        wasShown = shown && shown->isVisible();
        // Whatever modal widget is active is kept as well, so it too is unloaded below and
        // showHelp can return even if the wrong window is up.
        QPointer<forms::Form> modal = qobject_cast<forms::Form*>(QApplication::activeModalWidget());
        // Keys and clicks need an active window; if activation times out, act is skipped and the
        // window is still unloaded below.
        if (shown && QTest::qWaitForWindowActive(shown)) {
            const auto seen =
                connect(shown, &forms::Form::unloaded, shown, [&] { endedByAct = true; });
            act(shown);
            // Disconnected before the unloads below, so they cannot mark the showing as ended by
            // act.
            disconnect(seen);
        }
        // Runs even when a failed check returned from act early; isUnloading keeps a window that
        // act already ended, such as one waiting out the Alt+O flash, from being unloaded a second
        // time.
        for (forms::Form* left : {shown.data(), modal.data()})
            if (left && !left->isUnloading())
                left->unload();
    });
    help::showHelp(topic);
    // Back from the modal showing: the window is unloaded and goes once the loop lets it.
    [&] {
        QVERIFY2(wasShown, qPrintable(name + " was not shown"));
        // An unloaded window is no longer found by name, though its object may still exist.
        QVERIFY(!forms::find(name));
        // Spins the event loop until the deferred deletion has cleared the guarded pointer.
        QTRY_VERIFY(shown.isNull());
    }();
    return endedByAct;
}

void TestHelpWindows::windowAsStored_data() {
    QTest::addColumn<Topic>("topic");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("client"); // twips
    QTest::addColumn<QSize>("picture");
    // Each stored caption starts with 30 or 31 spaces before its words.
    const QString thirty(30, u' '), thirtyOne(31, u' ');
    QTest::newRow("frmHWAV") << Topic::Wave << "frmHWAV" << thirty + "WAV Help"
                             << QRect(810, 1905, 6690, 4035) << QSize(328, 236);
    QTest::newRow("frmHMIDI") << Topic::Midi << "frmHMIDI" << thirty + "MIDI Help"
                              << QRect(810, 1905, 6690, 4035) << QSize(187, 236);
    QTest::newRow("frmHCD") << Topic::Cd << "frmHCD" << thirtyOne + "CD Player Help"
                            << QRect(900, 1650, 6690, 4605) << QSize(330, 260);
    QTest::newRow("frmHAVI") << Topic::Avi << "frmHAVI" << thirtyOne + "AVI Help"
                             << QRect(945, 1815, 6690, 4605) << QSize(306, 140);
}

void TestHelpWindows::windowAsStored() {
    QFETCH(Topic, topic);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, client);
    QFETCH(QSize, picture);
    showAnd(topic, name, [&](forms::Form* window) {
        QCOMPARE(window->windowTitle(), caption);
        QVERIFY(window->windowIcon().isNull());
        QVERIFY(!window->menuWidget());
        // QWidget::geometry excludes the frame, so this is the client rectangle placed in screen
        // pixels.
        QCOMPARE(window->geometry(), pixels(client));
        QCOMPARE(window->client()->size(), pixels(client).size());
        QCOMPARE(window->client()->palette().color(QPalette::Window), kGrey);

        auto* area = qobject_cast<forms::ClientArea*>(window->client());
        QVERIFY(area);
        QCOMPARE(area->picture().size(), picture);
        // Drawn at its natural size from the top-left, grey beyond its right edge.
        const QImage shot = area->grab().toImage();
        const QImage stored = area->picture().toImage();
        // For frmHAVI (picture 306 × 140) this samples (5, 5) and (303, 137), and the grey check
        // reads (308, 135), still inside the 446-pixel-wide client.
        for (const QPoint at : {QPoint(5, 5), QPoint(picture.width() - 3, picture.height() - 3)})
            QCOMPARE(shot.pixelColor(at), stored.pixelColor(at));
        QCOMPARE(shot.pixelColor(picture.width() + 2, picture.height() - 5), kGrey);
    });
}

void TestHelpWindows::instructionLines_data() {
    QTest::addColumn<Topic>("topic");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isTextBox");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("place"); // twips
    QTest::addColumn<QColor>("background");

    const struct {
        const char* name;
        const char* wave;
        const char* midi;
        const char* avi;
    } boxes[] = {
        {"txtHelp1", "1 - Open a WAV File from the File, Open menu.",
         "1 - Open a MIDI File from the File, Open menu.",
         "1 - Open an AVI File from the File, Open menu."},
        {"txtHelp2", "2 -To PLAY the WAV, click on the > Symbol.",
         "2 -To PLAY the MIDI, click on the > Symbol.",
         "2 -To PLAY the AVI, click on the > Symbol."},
        {"txtHelp3", "3 - Stop the file by Clicking the Black Square.", nullptr, nullptr},
        {"txtHelp4", "4 - Beginning of File is <|, to go to Previous file.", nullptr, nullptr},
        {"Text1", "5 - End of File or Next File |>, use this wisely.", nullptr, nullptr},
    };
    // Each box sits 240 twips below the one before: Text1 (i = 4) on frmHWAV has top 120 + 960 =
    // 1080, giving pixels QRect(208, 72, 233, 19).
    for (int i = 0; i < 5; ++i) {
        const auto& box = boxes[i];
        // Rows are tagged like "frmHAVI txtHelp2"; the AVI window stacks its boxes from the left
        // edge, 2520 twips down.
        const auto row = [&](Topic topic, const char* window, const char* text, int left, int top) {
            QTest::addRow("%s %s", window, box.name)
                << topic << window << box.name << true << (text ? text : box.wave)
                << QRect(left, top + 240 * i, 3495, 285) << kGrey;
        };
        row(Topic::Wave, "frmHWAV", box.wave, 3120, 120);
        row(Topic::Midi, "frmHMIDI", box.midi, 3120, 120);
        row(Topic::Avi, "frmHAVI", box.avi, 0, 2520);
    }

    // lblPlay1 and lblPlay2, and likewise lblStop1 and lblStop2, read as one sentence split across
    // two labels, the second part starting at x 4920 on grey.
    const struct {
        const char* name;
        const char* text;
        QRect place;
        QColor background;
    } labels[] = {
        {"lblLoad", "1- Load the CD.", {3480, 120, 1455, 255}, kWhite},
        {"lblPlay1", "2 - Push the play bu", {3480, 360, 1455, 255}, kWhite},
        {"lblPlay2", "tton to hear the CD.", {4920, 360, 1575, 255}, kGrey},
        {"lblStop1", "3 - To Stop the CD", {3480, 720, 1455, 255}, kWhite},
        {"lblStop2", "press the stop button.", {4920, 720, 1695, 255}, kGrey},
    };
    for (const auto& label : labels)
        QTest::addRow("frmHCD %s", label.name) << Topic::Cd << "frmHCD" << label.name << false
                                               << label.text << label.place << label.background;
}

void TestHelpWindows::instructionLines() {
    QFETCH(Topic, topic);
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(bool, isTextBox);
    QFETCH(QString, text);
    QFETCH(QRect, place);
    QFETCH(QColor, background);
    showAnd(topic, window, [&](forms::Form* form) {
        QWidget* line = form->findChild<QWidget*>(name);
        QVERIFY(line);
        // The line is a child of the client area, so its geometry is measured from the client's
        // corner.
        QCOMPARE(line->parentWidget(), form->client());
        QCOMPARE(line->geometry(), pixels(place));
        QVERIFY(line->isVisible());
        if (isTextBox) {
            auto* box = qobject_cast<QLineEdit*>(line);
            QVERIFY(box);
            QCOMPARE(box->text(), text);
            QVERIFY(box->isEnabled() && !box->isReadOnly() && box->hasFrame());
            // A bit test, because a policy such as Qt::StrongFocus also carries Qt::TabFocus.
            QVERIFY(box->focusPolicy() & Qt::TabFocus);
            QCOMPARE(box->palette().color(QPalette::Base), background);
            // Leaves the lambda so that the label checks below are not applied to a text box.
            return;
        }
        auto* label = qobject_cast<QLabel*>(line);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QVERIFY(label->autoFillBackground()); // opaque
        QCOMPARE(label->palette().color(QPalette::Window), background);
        QCOMPARE(label->frameShape(), QFrame::NoFrame);
        // A bit test, because the alignment also carries a vertical flag.
        QVERIFY(label->alignment() & Qt::AlignLeft);
        // Labels never take focus, which is why frmHCD tabs only to cmdOk.
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    });
}

void TestHelpWindows::okButtonAndIdleStrip_data() {
    QTest::addColumn<Topic>("topic");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("okPlace"); // twips
    QTest::addColumn<bool>("hasStrip");
    QTest::newRow("frmHWAV") << Topic::Wave << "frmHWAV" << QPoint(5160, 3240) << false;
    QTest::newRow("frmHMIDI") << Topic::Midi << "frmHMIDI" << QPoint(5160, 3240) << false;
    QTest::newRow("frmHCD") << Topic::Cd << "frmHCD" << QPoint(5280, 1680) << true;
    QTest::newRow("frmHAVI") << Topic::Avi << "frmHAVI" << QPoint(5280, 1680) << true;
}

void TestHelpWindows::okButtonAndIdleStrip() {
    QFETCH(Topic, topic);
    QFETCH(QString, name);
    QFETCH(QPoint, okPlace);
    QFETCH(bool, hasStrip);
    showAnd(topic, name, [&](forms::Form* window) {
        auto* ok = window->findChild<QPushButton*>(QStringLiteral("cmdOk"));
        QVERIFY(ok);
        QCOMPARE(ok->text(), QStringLiteral("&Ok"));
        // The Ok button is always 1095 × 375 twips, which is 73 × 25 pixels.
        QCOMPARE(ok->geometry(), pixels(QRect(okPlace, QSize(1095, 375))));
        // Neither flag is set; enterAndEscInATextBoxCloseNothing checks that Enter in a text box
        // leaves the window open.
        QVERIFY(!ok->isDefault() && !ok->autoDefault());

        // Only frmHCD and frmHAVI carry the strip, as the data rows state.
        auto* strip = window->findChild<controls::MultimediaControl*>(QStringLiteral("Tegomm1"));
        QCOMPARE(strip != nullptr, hasStrip);
        if (!strip)
            return;
        QVERIFY(strip->isVisible());
        // 0, 3840, 3510, 495 twips is QRect(0, 256, 234, 33) in pixels.
        QCOMPARE(strip->geometry(), pixels(QRect(0, 3840, 3510, 495)));
        // Idle: no device named, none opened.
        QVERIFY(strip->deviceType().isEmpty() && strip->fileName().isEmpty());
        QCOMPARE(strip->length(), 0);
        QCOMPARE(strip->errorNumber(), 0);
    });
}

void TestHelpWindows::focusAtOpeningAndTabOrder_data() {
    QTest::addColumn<Topic>("topic");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("order");
    // Then round again: the labels take no focus, nor does the idle strip, whose buttons have
    // nothing to act on.
    const QStringList boxes{"txtHelp1", "txtHelp2", "txtHelp3", "txtHelp4",
                            "Text1",    "cmdOk",    "txtHelp1"};
    QTest::newRow("frmHWAV") << Topic::Wave << "frmHWAV" << boxes;
    QTest::newRow("frmHMIDI") << Topic::Midi << "frmHMIDI" << boxes;
    QTest::newRow("frmHCD") << Topic::Cd << "frmHCD" << QStringList{"cmdOk", "cmdOk"};
    QTest::newRow("frmHAVI") << Topic::Avi << "frmHAVI" << boxes;
}

void TestHelpWindows::focusAtOpeningAndTabOrder() {
    QFETCH(Topic, topic);
    QFETCH(QString, name);
    QFETCH(QStringList, order);
    showAnd(topic, name, [&](forms::Form*) {
        // The first entry of the order is the widget focused at opening; each later entry is the
        // widget reached after one more Tab.
        QCOMPARE(nameOf(QApplication::focusWidget()), order.first());
        if (auto* first = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
            // The caret at the start of the line, nothing selected.
            QCOMPARE(first->cursorPosition(), 0);
            QVERIFY(!first->hasSelectedText());
        }
        for (const QString& next : order.mid(1)) {
            // The Tab goes to the focused widget, so it follows that widget's focus chain; the
            // final entry checks that the chain wraps around.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(nameOf(QApplication::focusWidget()), next);
        }
    });
}

void TestHelpWindows::endingTheShowing_data() {
    QTest::addColumn<Topic>("topic");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("way");
    // Four windows times five ways gives twenty rows.
    for (const Window& window : kWindows)
        for (const char* way : {"click Ok", "Alt+O", "Enter on Ok", "Space on Ok", "frame"})
            QTest::addRow("%s, %s", window.name, way) << window.topic << window.name << way;
}

void TestHelpWindows::endingTheShowing() {
    QFETCH(Topic, topic);
    QFETCH(QString, name);
    QFETCH(QString, way);
    const bool ended = showAnd(topic, name, [&](forms::Form* window) {
        auto* ok = window->findChild<QPushButton*>(QStringLiteral("cmdOk"));
        if (way == "click Ok") {
            QTest::mouseClick(ok, Qt::LeftButton);
        } else if (way == "Alt+O") {
            // The window may be deleted while waiting, and the guarded pointer then reads null,
            // which also counts as ended.
            QPointer<forms::Form> held(window);
            QTest::keyClick(window->windowHandle(), Qt::Key_O, Qt::AltModifier);
            QTRY_VERIFY(!held || held->isUnloading()); // an access key presses after a flash
        } else if (way == "frame") {
            // Closing as the frame's close button would, through the window's close handling.
            window->close();
        } else {
            // Return or Space is sent to the Ok button after giving it focus.
            ok->setFocus();
            QTest::keyClick(ok, way == "Enter on Ok" ? Qt::Key_Return : Qt::Key_Space);
        }
    });
    // True only if the window unloaded while act was running, not through showAnd's own unload
    // afterwards.
    QVERIFY(ended);
}

void TestHelpWindows::enterAndEscInATextBoxCloseNothing_data() {
    QTest::addColumn<Topic>("topic");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    for (const Window& window : kTextBoxWindows) {
        QTest::addRow("%s, Enter", window.name)
            << window.topic << window.name << int(Qt::Key_Return);
        QTest::addRow("%s, Esc", window.name) << window.topic << window.name << int(Qt::Key_Escape);
    }
}

void TestHelpWindows::enterAndEscInATextBoxCloseNothing() {
    QFETCH(Topic, topic);
    QFETCH(QString, name);
    QFETCH(int, key);
    const bool ended = showAnd(topic, name, [&](forms::Form* window) {
        // The key goes to txtHelp1, which focusAtOpeningAndTabOrder shows holds focus at opening.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        // Lets any close or unload posted by the key run before the window is checked.
        QCoreApplication::processEvents();
        QVERIFY(window->isVisible());
        QCOMPARE(nameOf(QApplication::focusWidget()), QStringLiteral("txtHelp1"));
    });
    // The showing was ended only by showAnd's own unload after act.
    QVERIFY(!ended);
}

void TestHelpWindows::typedTextIsGoneAtTheNextShowing_data() {
    QTest::addColumn<Topic>("topic");
    QTest::addColumn<QString>("name");
    for (const Window& window : kTextBoxWindows)
        QTest::newRow(window.name) << window.topic << window.name;
}

void TestHelpWindows::typedTextIsGoneAtTheNextShowing() {
    QFETCH(Topic, topic);
    QFETCH(QString, name);
    QString stored;
    showAnd(topic, name, [&](forms::Form* window) {
        auto* box = window->findChild<QLineEdit*>(QStringLiteral("txtHelp1"));
        stored = box->text();
        // The caret opens at 0, so the typed text lands in front: "xyz1 - Open a WAV File from the
        // File, Open menu.".
        QTest::keyClicks(box, QStringLiteral("xyz"));
        QCOMPARE(box->text(), QStringLiteral("xyz") + stored);
        // Clicking Ok ends the first showing, unloading the window with its edited text.
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
    });
    showAnd(topic, name, [&](forms::Form* window) {
        // The second showing builds a fresh window, so txtHelp1 holds its stored text again.
        QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("txtHelp1"))->text(), stored);
    });
}

// Creates the QApplication that widget tests need, then runs every slot.
QTEST_MAIN(TestHelpWindows)
#include "tst_help_windows.moc"

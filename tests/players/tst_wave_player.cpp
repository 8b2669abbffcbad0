// The wave player end to end: its stored look and menus, File > Open, the buttons, the position
// box, the rewind at the end, the help items and the exit question, with the dialog and message
// boxes answered and the engine on its manual clock.
#include "controls/push3d.h"
#include "player_rig.h"
#include "players/wave_player_window.h"
#include "support/wav_writer.h"

#include <QLabel>
#include <QTemporaryDir>

using controls::MultimediaControl;
using players::WavePlayerWindow;

namespace {

// The caption is 12 spaces followed by the 21 characters of the name.
const QString kStoredCaption = QString(12, u' ') + QStringLiteral("OrvoMedia Wave Player");

} // namespace

// The control is kept hidden, and the window's own Play, Stop and Pause buttons send its commands.
// The window also shows a loaded notice, a position box fed by the control's updates, and sends
// Prev when play ends.
class TestWavePlayer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstShowing();
    void controlsStandWhereStored_data();
    void controlsStandWhereStored();
    void tabOrder();
    void menus_data();
    void menus();
    void openSucceedsThenFailsThenSucceeds();
    void cancelledDialogChangesNothing();
    void buttonsSendTheirCommandsEvenWithNothingOpen_data();
    void buttonsSendTheirCommandsEvenWithNothingOpen();
    void playsToTheEndAndRewinds();
    void positionBoxShowsPlayedTime();
    void helpItems_data();
    void helpItems();
    void exitQuestion_data();
    void exitQuestion();
    void closingTheFrameAsksNothing();

private:
    // Looks up a descendant of the current window by name and type. The result is null when
    // nothing matches.
    template <class T> T* child(const char* name) {
        return window_->findChild<T*>(QLatin1String(name));
    }

    QTemporaryDir dir_;
    QString tone_;   // 1 s at 8 kHz, stereo
    QString broken_; // not a wave file
    // Being guarded, the pointer turns null once close or exit destroys the window, which
    // closingTheFrameAsksNothing waits for.
    QPointer<WavePlayerWindow> window_;
    PlayerRig rig_;
};

void TestWavePlayer::initTestCase() {
    QVERIFY(dir_.isValid());
    tone_ = dir_.filePath(QStringLiteral("Tone.wav"));
    QVERIFY(support::writeToneWav(tone_.toStdString(), 8000, 2, 8000));
    broken_ = dir_.filePath(QStringLiteral("notes.wav"));
    // Five bytes of text under a .wav name, so the open fails on content rather than on a missing
    // file.
    QVERIFY(support::writeBytes(broken_.toStdString(), {'h', 'e', 'l', 'l', 'o'}));

    rig_.install();
}

void TestWavePlayer::init() {
    window_ = forms::load<WavePlayerWindow>();
    window_->showModeless();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    // The rig is aimed at this window's control, since the previous one went with cleanup.
    rig_.reset(child<MultimediaControl>("Tegomm1"));
}

void TestWavePlayer::cleanup() {
    rig_.spy.reset();
    forms::destroyAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestWavePlayer::firstShowing() {
    QCOMPARE(window_->windowTitle(), kStoredCaption);
    // The loaded notice stays hidden until a file opens.
    QVERIFY(!child<QLabel>("lblFileLoad")->isVisible());
    // All three buttons start enabled with nothing open, which
    // buttonsSendTheirCommandsEvenWithNothingOpen relies on.
    for (const char* name : {"cmdPlay", "cmdStop", "cmdPause"})
        QVERIFY(child<QWidget>(name)->isEnabled());
    QLabel* position = child<QLabel>("lblPosition");
    QVERIFY(position->text().isEmpty());
    QCOMPARE(position->palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(position->palette().color(QPalette::WindowText), QColor(Qt::white));
    auto* media = child<MultimediaControl>("Tegomm1");
    // The control stays hidden, so its strip is never clicked here. The window's buttons take its
    // place.
    QVERIFY(!media->isVisible());
    // The 250 ms update interval is the pace at which the position box can change.
    QCOMPARE(media->updateInterval(), 250);
    // The hidden control takes no focus: the switch comes first.
    QCOMPARE(QApplication::focusWidget(), child<QWidget>("Tegosw1"));
    auto* fileLoaded = child<QLabel>("lblFileLoad");
    QCOMPARE(fileLoaded->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    const QFont font = fileLoaded->font();
    QCOMPARE(font.family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(font.pointSizeF(), 13.5);
    QCOMPARE(font.weight(), QFont::Normal);
    QVERIFY(!font.italic() && !font.underline() && !font.strikeOut());
    for (const char* name : {"cmdPlay", "cmdStop", "cmdPause"}) {
        auto* button = child<controls::Push3D>(name);
        QCOMPARE(button->bevelWidth(), 4);
        QCOMPARE(button->font(), window_->client()->font()); // the window's own
    }
}

void TestWavePlayer::controlsStandWhereStored_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("caption");
    // Rectangles are in twips, 1440 to the inch. Captions are read through the text property, and
    // empty ones are skipped.
    QTest::newRow("lblFileLoad") << "lblFileLoad" << QRect(360, 3360, 3495, 735)
                                 << "File is Loaded. Click the Play button.";
    QTest::newRow("cmdPause") << "cmdPause" << QRect(4800, 1920, 735, 375) << "Pause";
    QTest::newRow("cmdStop") << "cmdStop" << QRect(4800, 2760, 735, 375) << "Stop";
    QTest::newRow("cmdPlay") << "cmdPlay" << QRect(4800, 1200, 735, 375) << "Play";
    QTest::newRow("lblExit") << "lblExit" << QRect(4320, 3960, 615, 255) << "    Exit";
    QTest::newRow("Tegosw1") << "Tegosw1" << QRect(4920, 3600, 525, 630) << "";
    QTest::newRow("imgWave") << "imgWave" << QRect(120, 840, 3975, 2415) << "";
    QTest::newRow("lblCurrentPosition")
        << "lblCurrentPosition" << QRect(3360, 0, 1455, 375) << "Current Position:";
    QTest::newRow("lblPosition") << "lblPosition" << QRect(3360, 360, 1455, 375) << "";
    QTest::newRow("Tegomm1") << "Tegomm1" << QRect(480, 3360, 3510, 465) << "";
}

void TestWavePlayer::controlsStandWhereStored() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, caption);
    checkPlace(window_, name, twips);
    if (!caption.isEmpty())
        QCOMPARE(window_->findChild<QWidget*>(name)->property("text").toString(), caption);
}

void TestWavePlayer::tabOrder() {
    // The hidden control and the labels take no focus.
    QCOMPARE(tabStops(child<QWidget>("Tegosw1")),
             (QStringList{"Tegosw1", "cmdPlay", "cmdStop", "cmdPause"}));
}

void TestWavePlayer::menus_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("entries");
    // The separator's name and Exit's access key on x are matched exactly as written.
    QTest::newRow("File") << "mnuFile" << QStringList{"mnuOpen=&Open", "muSep1=-", "mnuExit=E&xit"};
    QTest::newRow("Help") << "mnuHelp" << QStringList{"mnuWavHelp=&Wav Help", "mnuAbout=&About"};
}

void TestWavePlayer::menus() {
    QFETCH(QString, menu);
    QFETCH(QStringList, entries);
    QCOMPARE(drawnMenu(window_, menu), entries);
}

void TestWavePlayer::openSucceedsThenFailsThenSucceeds() {
    const QString filter = QStringLiteral("All Files (*.*) | *.* |Wav Files (*.wav)|*.wav");
    QLabel* loaded = child<QLabel>("lblFileLoad");
    // On a good open, the caption carries the full path the dialog returned, not just the file
    // name.
    checkOpen(rig_, window_,
              {tone_, QStringLiteral("WaveAudio"), filter,
               QStringLiteral("OrvoMedia Wave Player - (") + tone_ + ")", true});
    QVERIFY(child<QWidget>("cmdPlay")->isEnabled() && child<QWidget>("cmdStop")->isEnabled());
    QVERIFY(loaded->isVisible());

    // The rig is reset between opens so the second checkOpen sees only its own commands and
    // questions.
    rig_.reset(child<MultimediaControl>("Tegomm1"));
    checkOpen(rig_, window_,
              {broken_, QStringLiteral("WaveAudio"), filter,
               QStringLiteral("OrvoMedia Wave Player - (No File is loaded)"), false});
    // A failed open disables Play and Stop but leaves Pause enabled.
    QVERIFY(!child<QWidget>("cmdPlay")->isEnabled() && !child<QWidget>("cmdStop")->isEnabled());
    QVERIFY(child<QWidget>("cmdPause")->isEnabled());
    QVERIFY(!loaded->isVisible()); // no longer asks for a click on a disabled Play

    // Disabled Play raises no click; Pause still sends its word.
    rig_.spy->clear();
    QTest::mouseClick(child<QWidget>("cmdPlay"), Qt::LeftButton);
    QTest::mouseClick(child<QWidget>("cmdPause"), Qt::LeftButton);
    // Only Pause is recorded, because the click on disabled Play never reached the window.
    QCOMPARE(rig_.commands(), QStringList{"Pause"});

    // A later good open enables both again and shows the notice, so the failed state does not
    // stick.
    rig_.chosen = tone_;
    window_->menuEntry("mnuOpen")->trigger();
    QCOMPARE(window_->windowTitle(), QStringLiteral("OrvoMedia Wave Player - (") + tone_ + ")");
    QVERIFY(child<QWidget>("cmdPlay")->isEnabled() && child<QWidget>("cmdStop")->isEnabled());
    QVERIFY(loaded->isVisible());
}

void TestWavePlayer::cancelledDialogChangesNothing() {
    // With chosen empty, the dialog is answered as cancelled, and the window must leave the
    // control, caption and rig untouched.
    rig_.chosen.reset();
    window_->menuEntry("mnuOpen")->trigger();
    QCOMPARE(window_->windowTitle(), kStoredCaption);
    QVERIFY(rig_.asked.isEmpty());
    QVERIFY(rig_.commands().isEmpty());
    QVERIFY(child<MultimediaControl>("Tegomm1")->fileName().isEmpty());
}

void TestWavePlayer::buttonsSendTheirCommandsEvenWithNothingOpen_data() {
    QTest::addColumn<int>("key"); // pressed on the focused button; 0: a mouse click
    QTest::addColumn<QStringList>("sent");
    const QStringList all{"Play", "Stop", "Pause"};
    QTest::newRow("mouse") << 0 << all;
    QTest::newRow("Space") << int(Qt::Key_Space) << all;
    QTest::newRow("Enter") << int(Qt::Key_Return) << all;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << all;
    // Escape presses none of the buttons, so nothing is sent.
    QTest::newRow("Esc") << int(Qt::Key_Escape) << QStringList{};
}

void TestWavePlayer::buttonsSendTheirCommandsEvenWithNothingOpen() {
    QFETCH(int, key);
    QFETCH(QStringList, sent);
    for (const char* name : {"cmdPlay", "cmdStop", "cmdPause"}) {
        QWidget* button = child<QWidget>(name);
        if (key == 0) {
            QTest::mouseClick(button, Qt::LeftButton);
            continue;
        }
        // The focus is set and then checked, so the key can only reach this button.
        button->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), button);
        // Keypad Enter arrives with the keypad modifier, as from a real keypad.
        const auto modifier = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        // Through the window, as typed: it reaches whatever has the focus.
        QTest::keyClick(window_->windowHandle(), Qt::Key(key), modifier);
    }
    // Each button sends its word with no file open, because the window does not check first.
    QCOMPARE(rig_.commands(), sent);
    QCOMPARE(window_->windowTitle(), kStoredCaption);
    QVERIFY(rig_.asked.isEmpty());
    // None of these presses shows the notice or fills the position box.
    QVERIFY(!child<QLabel>("lblFileLoad")->isVisible());
    QVERIFY(child<QLabel>("lblPosition")->text().isEmpty());
}

void TestWavePlayer::playsToTheEndAndRewinds() {
    auto* media = child<MultimediaControl>("Tegomm1");
    rig_.chosen = tone_;
    window_->menuEntry("mnuOpen")->trigger();
    // 1000 ms is the tone's 8000 frames at 8000 a second.
    QCOMPARE(media->length(), 1000);
    QSignalSpy done(media, &MultimediaControl::done);

    QTest::mouseClick(child<QWidget>("cmdPlay"), Qt::LeftButton);
    QVERIFY(rig_.clock);
    // 8000 steps are the whole 1 s tone at 8000 a second, and the 4096 further steps go past its
    // end.
    rig_.clock->advance(8000 + 4096); // past the end
    QTRY_COMPARE(done.size(), 1);
    // The hidden control ended the medium; the window sent it back to the start.
    QCOMPARE(rig_.commands(), (QStringList{"Open", "Play", "Prev"}));
    QCOMPARE(media->position(), 0);

    QTest::mouseClick(child<QWidget>("cmdPlay"), Qt::LeftButton);
    // 4000 steps at 8000 a second are 500 ms from the restart at 0.
    rig_.clock->advance(4000);
    // Events are processed so the control takes in the clock's progress before its position is
    // read.
    QCoreApplication::processEvents();
    QCOMPARE(media->position(), 500);
}

void TestWavePlayer::positionBoxShowsPlayedTime() {
    rig_.chosen = tone_;
    window_->menuEntry("mnuOpen")->trigger();
    QTest::mouseClick(child<QWidget>("cmdPlay"), Qt::LeftButton);
    // 2000 steps at 8000 a second make the 250 ms.
    rig_.clock->advance(2000); // 250 ms
    // The box shows milliseconds after a leading space, and QTRY waits for the control's next
    // update to arrive.
    QTRY_COMPARE(child<QLabel>("lblPosition")->text(), QStringLiteral(" 250"));
    QTest::mouseClick(child<QWidget>("cmdPause"), Qt::LeftButton);
    // While paused, 4000 more steps, another 500 ms, leave the box at 250.
    rig_.clock->advance(4000);
    QCoreApplication::processEvents();
    QCOMPARE(child<QLabel>("lblPosition")->text(), QStringLiteral(" 250"));
}

void TestWavePlayer::helpItems_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("window"); // shown modally
    QTest::addColumn<QString>("aboutTitle");
    QTest::newRow("Wav Help") << "mnuWavHelp"
                              << "frmHWAV"
                              << "";
    QTest::newRow("About") << "mnuAbout"
                           << "" << QStringLiteral(" About the OrviWAV Module");
}

void TestWavePlayer::helpItems() {
    QFETCH(QString, item);
    QFETCH(QString, window);
    QFETCH(QString, aboutTitle);
    checkHelpItem(rig_, window_, item, window, aboutTitle);
    // Showing help or About leaves the caption alone.
    QCOMPARE(window_->windowTitle(), kStoredCaption);
}

void TestWavePlayer::exitQuestion_data() {
    addExitRows();
}

void TestWavePlayer::exitQuestion() {
    QFETCH(bool, fromMenu);
    QFETCH(int, answer);
    rig_.chosen = tone_;
    window_->menuEntry("mnuOpen")->trigger();
    QTest::mouseClick(child<QWidget>("cmdPlay"), Qt::LeftButton);
    // 800 steps are 100 ms at 8000 a second, so the tone is playing when the question is asked.
    rig_.clock->advance(800);
    checkExitQuestion(rig_, window_, fromMenu, answer,
                      QStringLiteral("Are you sure you want to exit?"));
}

void TestWavePlayer::closingTheFrameAsksNothing() {
    // Closing the frame directly, not through Exit, asks no question and opens no form named
    // frmKavnor, yet the window is still destroyed.
    window_->close();
    QVERIFY(rig_.asked.isEmpty());
    QVERIFY(!forms::find(QStringLiteral("frmKavnor")));
    QTRY_VERIFY(window_.isNull());
}

QTEST_MAIN(TestWavePlayer)
#include "tst_wave_player.moc"

// The MIDI player end to end: its stored look, File > Open, playing through the control's own
// strip, the return to the start at the end, the help items and the exit question, with the
// dialog and message boxes answered and the engine on its manual clock.
#include "player_rig.h"
#include "players/midi_player_window.h"
#include "players/player_labels.h"
#include "support/midi_writer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

using controls::MultimediaControl;
using Glyph = controls::TransportButton::Glyph;
using players::MidiPlayerWindow;

namespace {

// The caption is 23 spaces followed by the 15 characters of the name, giving the 38 characters
// firstShowing expects.
const QString kStoredCaption = QString(23, u' ') + QStringLiteral("OrvoMIDI Player");

} // namespace

// Unlike the hidden-engine checks elsewhere, this window handles the control's done itself. It
// sends Prev only when the position has reached the length, which doneEventRewindsOnlyAtTheEnd
// pins down case by case. aNewShowingStartsFromTheDefinition checks that an exited window reloads
// from its stored state.
class TestMidiPlayer : public QObject {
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
    void open_data();
    void open();
    void playedToTheEndGoesBackToTheStart();
    void doneEventRewindsOnlyAtTheEnd_data();
    void doneEventRewindsOnlyAtTheEnd();
    void helpItems_data();
    void helpItems();
    void exitQuestion_data();
    void exitQuestion();
    void aNewShowingStartsFromTheDefinition();

private:
    // Looks up a descendant of the current window by name and type. The result is null when
    // nothing matches.
    template <class T> T* child(const char* name) {
        return window_->findChild<T*>(QLatin1String(name));
    }
    MultimediaControl* media() { return child<MultimediaControl>("Tegomm1"); }
    // Opens the shared song through File > Open, with the dialog answered by rig_.chosen. It
    // requires error 0 and a 500 ms length before the caller goes on.
    void openSong();

    QTemporaryDir dir_;
    QString song_;   // one beat at 120 a minute: 500 ms
    QString broken_; // not a MIDI file
    // Being guarded, the pointer turns null when an answered exit destroys the window, which
    // aNewShowingStartsFromTheDefinition waits for.
    QPointer<MidiPlayerWindow> window_;
    PlayerRig rig_;
};

void TestMidiPlayer::initTestCase() {
    QVERIFY(dir_.isValid());
    song_ = dir_.filePath(QStringLiteral("Song.mid"));
    // The file is format 0 with 480 ticks a beat and a tempo of 500000 µs a beat. The note-off at
    // tick 480 therefore ends the song after 500000 µs, the 500 ms that openSong expects.
    const support::Bytes song = support::midiFile(
        0, 480,
        {support::MidiTrack().tempo(0, 500000).noteOn(0, 0, 60, 110).noteOff(480, 0, 60).end()});
    QVERIFY(support::writeBytes(song_.toStdString(), song));
    broken_ = dir_.filePath(QStringLiteral("notes.mid"));
    // Five bytes of text under a .mid name, so the open fails on content rather than on a missing
    // file.
    QVERIFY(support::writeBytes(broken_.toStdString(), {'h', 'e', 'l', 'l', 'o'}));
    rig_.install();
}

void TestMidiPlayer::init() {
    window_ = forms::load<MidiPlayerWindow>();
    window_->showModeless();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    rig_.reset(media());
}

void TestMidiPlayer::cleanup() {
    rig_.spy.reset();
    forms::destroyAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestMidiPlayer::openSong() {
    rig_.chosen = song_;
    window_->menuEntry("mnuOpen")->trigger();
    QCOMPARE(media()->errorNumber(), 0);
    QCOMPARE(media()->length(), 500);
}

void TestMidiPlayer::firstShowing() {
    QCOMPARE(window_->windowTitle().size(), 38);
    QCOMPARE(window_->windowTitle(), kStoredCaption);
    QVERIFY(media()->isVisible());
    QCOMPARE(media()->updateInterval(), 250);
    QCOMPARE(media()->length(), 0); // nothing opened at load
    // No position display: the saxophone is the window's only label or image.
    const QList<QLabel*> labels = window_->findChildren<QLabel*>();
    QCOMPARE(labels.size(), 1);
    // The saxophone picture is kept at its own size, unscaled.
    QCOMPARE(labels[0]->objectName(), QStringLiteral("imgSax"));
    QCOMPARE(labels[0]->pixmap().size(), QSize(187, 236));
    QVERIFY(!labels[0]->hasScaledContents());
    // The strip has nothing to act on yet, so the switch, next in the tab order, has the focus.
    QCOMPARE(QApplication::focusWidget(), child<QWidget>("Tegosw1"));
    auto* module = child<QLineEdit>("txtOrvo1");
    QCOMPARE(module->font().family(), QStringLiteral("Arial"));
    QCOMPARE(module->font().pointSizeF(), 14.25);
}

void TestMidiPlayer::controlsStandWhereStored_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("text"); // of a text box
    QTest::newRow("Tegosw1") << "Tegosw1" << QRect(120, 120, 525, 630) << "";
    // Rows with text are text boxes, and after the place check their text, editability and grey
    // base are checked too.
    QTest::newRow("Text1") << "Text1" << QRect(120, 840, 615, 285) << "Exit";
    QTest::newRow("imgSax") << "imgSax" << QRect(1560, 120, 2805, 3540) << "";
    QTest::newRow("txtOrvo1") << "txtOrvo1" << QRect(4560, 360, 2535, 495) << "OrvoMIDI 3.18";
    QTest::newRow("Text2") << "Text2" << QRect(4560, 840, 2775, 285)
                           << QString::fromLatin1(players::kCopyrightLine);
    QTest::newRow("Tegomm1") << "Tegomm1" << QRect(1200, 4080, 3510, 495) << "";
}

void TestMidiPlayer::controlsStandWhereStored() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, text);
    checkPlace(window_, name, twips);
    if (text.isEmpty())
        return;
    auto* box = window_->findChild<QLineEdit*>(name);
    QCOMPARE(box->text(), text);
    // The boxes stay editable and enabled, which lets aNewShowingStartsFromTheDefinition type into
    // Text1.
    QVERIFY(!box->isReadOnly() && box->isEnabled());
    QCOMPARE(box->palette().color(QPalette::Base), QColor(192, 192, 192));
}

void TestMidiPlayer::tabOrder() {
    openSong(); // the strip takes the focus once it has something to act on
    // Round from the switch: the strip comes after the last text box, before the switch.
    QCOMPARE(tabStops(child<QWidget>("Tegosw1")),
             (QStringList{"Tegosw1", "Text1", "txtOrvo1", "Text2", "Tegomm1"}));
}

void TestMidiPlayer::menus_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("File") << "mnuFile"
                          << QStringList{"mnuOpen=&Open", "mnuSep1=-", "mnuExit=&Exit"};
    QTest::newRow("Help") << "mnuHelp" << QStringList{"mnuAVIHelp=&MIDI Help", "mnuAbout=&About"};
}

void TestMidiPlayer::menus() {
    QFETCH(QString, menu);
    QFETCH(QStringList, entries);
    QCOMPARE(drawnMenu(window_, menu), entries);
}

void TestMidiPlayer::open_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("good");
    QTest::addColumn<QString>("caption");
    const QString failed = QStringLiteral("OrvoMIDI Program - (No File is Loaded)");
    // The success caption is worded differently from the failure caption, and each is matched
    // exactly as written.
    QTest::newRow("a MIDI file") << "Song.mid" << true << "The MIDI Program -(Song.mid)";
    QTest::newRow("not a MIDI file") << "notes.mid" << false << failed;
    QTest::newRow("no such file") << "Missing.mid" << false << failed;
}

void TestMidiPlayer::open() {
    QFETCH(QString, file);
    QFETCH(bool, good);
    QFETCH(QString, caption);
    // The filter is expected exactly as written, spacing and case included.
    checkOpen(rig_, window_,
              {dir_.filePath(file), QStringLiteral("Sequencer"),
               QStringLiteral("All Files (*.*) | *.* |MIDI Files (*.*)|*.MID"), caption, good});
}

void TestMidiPlayer::playedToTheEndGoesBackToTheStart() {
    openSong();
    QSignalSpy done(media(), &MultimediaControl::done);
    PlayerRig::clickStrip(media(), Glyph::Play);
    QVERIFY(rig_.clock);
    rig_.clock->setCapture(true);
    // The rate is read from the clock's format, so every step count below follows the engine's
    // actual rate.
    const int rate = rig_.clock->format().sampleRate;
    // rate / 2 steps are the 500 ms song, and the 4096 further steps go past its end.
    rig_.clock->advance(rate / 2 + 4096); // past the end
    QTRY_COMPARE(done.size(), 1);
    // The strip's own buttons write no word: "Prev" is the window's.
    QCOMPARE(rig_.commands(), (QStringList{"Open", "Prev"}));
    // Prev has put the song back at 0.
    QCOMPARE(media()->position(), 0);
    const std::vector<std::int16_t>& heard = rig_.clock->captured();
    QVERIFY(std::any_of(heard.begin(), heard.end(), [](std::int16_t s) { return s != 0; }));

    // The next play starts from the beginning.
    PlayerRig::clickStrip(media(), Glyph::Play);
    // A quarter of the rate is 250 ms, which reads 250 only if play restarted from 0.
    rig_.clock->advance(rate / 4);
    // Events are processed so the control takes in the clock's progress before its position is
    // read.
    QCoreApplication::processEvents();
    QCOMPARE(media()->position(), 250);
}

void TestMidiPlayer::doneEventRewindsOnlyAtTheEnd_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("played"); // ms before pausing
    QTest::addColumn<bool>("rewinds");
    // With nothing open, position and length are both 0, which counts as being at the end.
    QTest::newRow("nothing open: 0 and 0") << false << 0 << true;
    QTest::newRow("half way") << true << 250 << false;
    // 499 ms of 500 is still short of the end, so no Prev.
    QTest::newRow("1 ms short of the end") << true << 499 << false;
}

void TestMidiPlayer::doneEventRewindsOnlyAtTheEnd() {
    QFETCH(bool, open);
    QFETCH(int, played);
    QFETCH(bool, rewinds);
    if (open) {
        openSong();
        PlayerRig::clickStrip(media(), Glyph::Play);
        const int rate = rig_.clock->format().sampleRate;
        // The product is formed in 64 bits before dividing. For example, at 8000 a second, 250 ms
        // is 2000 steps, advanced here as 2001.
        rig_.clock->advance(qint64(rate) * played / 1000 + 1);
        media()->setCommand(QStringLiteral("Pause"));
        QCOMPARE(media()->position(), played);
        // Clearing the spy leaves only what the window sends in answer to done.
        rig_.spy->clear();
    }
    // done is emitted by hand, so the window's handler runs whether or not the song really ended.
    emit media()->done(); // as the control raises it
    QCOMPARE(rig_.commands(), rewinds ? QStringList{"Prev"} : QStringList{});
}

void TestMidiPlayer::helpItems_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("window"); // shown modally
    QTest::addColumn<QString>("aboutTitle");
    // The item bears the AVI player's control name, yet opens the MIDI help.
    QTest::newRow("MIDI Help") << "mnuAVIHelp"
                               << "frmHMIDI"
                               << "";
    QTest::newRow("About") << "mnuAbout"
                           << "" << QStringLiteral(" About the OrviMIDI Module");
}

void TestMidiPlayer::helpItems() {
    QFETCH(QString, item);
    QFETCH(QString, window);
    QFETCH(QString, aboutTitle);
    checkHelpItem(rig_, window_, item, window, aboutTitle);
    // Showing help or About leaves the caption alone.
    QCOMPARE(window_->windowTitle(), kStoredCaption);
}

void TestMidiPlayer::exitQuestion_data() {
    addExitRows();
}

void TestMidiPlayer::exitQuestion() {
    QFETCH(bool, fromMenu);
    QFETCH(int, answer);
    openSong();
    PlayerRig::clickStrip(media(), Glyph::Play);
    // A tenth of the rate is 100 ms, so the song is playing when the question is asked.
    rig_.clock->advance(rig_.clock->format().sampleRate / 10);
    checkExitQuestion(rig_, window_, fromMenu, answer,
                      QStringLiteral("Are you sure you want to exit?"));
}

void TestMidiPlayer::aNewShowingStartsFromTheDefinition() {
    openSong();
    child<QLineEdit>("Text1")->setFocus();
    // Text typed into Text1 must not survive into the next showing.
    QTest::keyClicks(child<QLineEdit>("Text1"), QStringLiteral("typed"));
    rig_.answer = forms::AnswerYes;
    window_->menuEntry("mnuExit")->trigger();
    // Answering Yes destroys the window, which the guarded pointer shows as null.
    QTRY_VERIFY(window_.isNull());

    window_ = forms::load<MidiPlayerWindow>();
    window_->showModeless();
    QCOMPARE(window_->windowTitle(), kStoredCaption);
    // The reloaded window shows the stored Exit text, not the typed one, and has no song open.
    QCOMPARE(child<QLineEdit>("Text1")->text(), QStringLiteral("Exit"));
    QCOMPARE(media()->updateInterval(), 250);
    QCOMPARE(media()->length(), 0);
}

QTEST_MAIN(TestMidiPlayer)
#include "tst_midi_player.moc"

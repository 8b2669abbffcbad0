// The AVI player end to end: its stored look, the strip drawn over the recorder picture, File >
// Open, a movie played to its end and left there, the help items and the exit question, with
// the dialog and message boxes answered and the engine on its manual clock.
#include "player_rig.h"
#include "players/avi_player_window.h"
#include "support/avi_writer.h"
#include "support/bytes.h"

#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>

using controls::MultimediaControl;
using Glyph = controls::TransportButton::Glyph;
using players::AviPlayerWindow;

namespace {

// The caption is 19 spaces followed by the 20 characters of the name, which is why firstShowing
// expects a title 39 characters long.
const QString kStoredCaption = QString(19, u' ') + QStringLiteral("OrvoMedia AVI Player");

} // namespace

// Each test gets a window freshly loaded by init and destroyed again in cleanup, while the two
// files are written once in initTestCase and shared by every test.
class TestAviPlayer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstShowing();
    void drawnInTheStoredOrder();
    void controlsStandWhereStored_data();
    void controlsStandWhereStored();
    void tabOrder();
    void exitLabelsAccessKeyFocusesTheStrip();
    void menus_data();
    void menus();
    void open_data();
    void open();
    void playedToTheEndIsLeftThere();
    void helpItems_data();
    void helpItems();
    void exitQuestion_data();
    void exitQuestion();

private:
    // Looks up a descendant of the current window by object name and type. findChild yields null
    // when nothing matches, and most callers use the result directly.
    template <class T> T* child(const char* name) {
        return window_->findChild<T*>(QLatin1String(name));
    }
    // The strip is looked up again on every call because init replaces the window before each
    // test.
    MultimediaControl* media() { return child<MultimediaControl>("Tegomm1"); }
    void openMovie();

    QTemporaryDir dir_;
    QString movie_;  // 10 frames at 20 a second with sound: 500 ms
    QString broken_; // not an AVI file
    // Being guarded, the pointer reads as null once the window is destroyed, whether by
    // forms::destroyAll or by an answered exit.
    QPointer<AviPlayerWindow> window_;
    // The rig is installed once for the run and re-aimed at each new window's control by init.
    // Through chosen, answer, asked, commands() and clock, the tests use it to answer the dialog
    // and boxes, read what was sent or asked, and drive the engine.
    PlayerRig rig_;
};

void TestAviPlayer::initTestCase() {
    // Every later path lies inside this directory, so a failure here stops the whole test case
    // before any test runs.
    QVERIFY(dir_.isValid());
    support::quietFfmpegLog();
    movie_ = dir_.filePath(QStringLiteral("Clip.avi"));
    support::AviMovie movie;
    // Only the frame count is set. With the writer's other settings left alone, the movie runs the
    // 500 ms that openMovie checks for.
    movie.frames = 10;
    // writeAvi reports trouble as a message, and an empty string means the file was written.
    QCOMPARE(support::writeAvi(movie_.toStdString(), movie), std::string());
    broken_ = dir_.filePath(QStringLiteral("notes.avi"));
    // Five bytes of text under an .avi name, so the open fails on the content rather than on a
    // missing file.
    QVERIFY(support::writeBytes(broken_.toStdString(), {'h', 'e', 'l', 'l', 'o'}));
    rig_.install();
}

void TestAviPlayer::init() {
    // Loading anew from the definition means nothing opened or typed in an earlier test carries
    // over.
    window_ = forms::load<AviPlayerWindow>();
    window_->showModeless();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    // The rig is pointed at this window's control because the previous one went with cleanup.
    rig_.reset(media());
}

void TestAviPlayer::cleanup() {
    // The spy is dropped before the control it watches is destroyed.
    rig_.spy.reset();
    forms::destroyAll();
    // Any deletion still posted as deferred is carried out now, so no window outlives its test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Opens the shared movie through File > Open, with the dialog answered by rig_.chosen. It then
// insists on error 0 and a 500 ms length, so the callers can rely on an open movie.
void TestAviPlayer::openMovie() {
    rig_.chosen = movie_;
    window_->menuEntry("mnuOpen")->trigger();
    QCOMPARE(media()->errorNumber(), 0);
    QCOMPARE(media()->length(), 500);
}

void TestAviPlayer::firstShowing() {
    QCOMPARE(window_->windowTitle().size(), 39);
    QCOMPARE(window_->windowTitle(), kStoredCaption);
    QVERIFY(media()->isVisible());
    QCOMPARE(media()->length(), 0);
    QCOMPARE(child<QLabel>("Image1")->pixmap().size(), QSize(306, 140));
    // The switch comes first in the tab order.
    QCOMPARE(QApplication::focusWidget(), child<QWidget>("Tegosw1"));
    auto* exitLabel = child<QLabel>("lblExit");
    QCOMPARE(exitLabel->text(), QStringLiteral("&Exit")); // E shown as its access key
    // Alt+E on the label hands the focus to its buddy, the strip.
    // exitLabelsAccessKeyFocusesTheStrip checks this end to end.
    QCOMPARE(exitLabel->buddy(), media());
    QVERIFY(exitLabel->autoFillBackground());
    QCOMPARE(exitLabel->palette().color(QPalette::Window), QColor(192, 192, 192));
}

void TestAviPlayer::drawnInTheStoredOrder() {
    const QObjectList stack = window_->client()->children();
    // Among siblings, later children are drawn on top, so the strip's higher index puts it over
    // the picture.
    QVERIFY(stack.indexOf(media()) > stack.indexOf(child<QLabel>("Image1")));
    // The exit label, stored after the picture, lies over its corner: grey, not the picture's
    // white.
    auto* exitLabel = child<QLabel>("lblExit");
    // The intersection is the corner where label and picture overlap, and it must be non-empty for
    // the pixel check below to mean anything.
    const QRect corner = exitLabel->geometry() & child<QLabel>("Image1")->geometry();
    QVERIFY(!corner.isEmpty());
    const QImage seen = window_->client()->grab().toImage();
    // In Qt, topRight is the last pixel inside the rectangle, so the sample falls within the
    // overlap.
    QCOMPARE(seen.pixelColor(corner.topRight()), QColor(192, 192, 192));
    // Where the strip lies on the picture, the window shows the strip.
    const QRect strip = media()->geometry();
    const QImage drawn = media()->grab().toImage();
    // One point near the strip's top left and one at its centre are compared, each shifted by the
    // strip's position into window coordinates.
    for (const QPoint& at : {QPoint(4, 4), QPoint(strip.width() / 2, strip.height() / 2)})
        QCOMPARE(seen.pixel(strip.topLeft() + at), drawn.pixel(at));
}

void TestAviPlayer::controlsStandWhereStored_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    // Rectangles are in twips, 1440 to the inch, as the control places were stored.
    QTest::newRow("Tegomm1") << "Tegomm1" << QRect(1560, 1320, 3510, 615);
    QTest::newRow("Image1") << "Image1" << QRect(1080, 120, 4590, 2100);
    QTest::newRow("lblExit") << "lblExit" << QRect(600, 2040, 735, 255);
    QTest::newRow("Tegosw1") << "Tegosw1" << QRect(0, 1680, 525, 630);
}

void TestAviPlayer::controlsStandWhereStored() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    checkPlace(window_, name, twips);
}

void TestAviPlayer::tabOrder() {
    openMovie();
    // The movie is opened first so the strip has something to act on when the round is taken from
    // the switch.
    QCOMPARE(tabStops(child<QWidget>("Tegosw1")), (QStringList{"Tegosw1", "Tegomm1"}));
}

void TestAviPlayer::exitLabelsAccessKeyFocusesTheStrip() {
    openMovie();
    child<QWidget>("Tegosw1")->setFocus();
    // The switch holds the focus, so only the label's access key can move it to the strip.
    QTest::keyClick(window_, Qt::Key_E, Qt::AltModifier);
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    // The focus lands on a widget inside the strip, so the check goes through parentWidget.
    QCOMPARE(focused->parentWidget(), child<QWidget>("Tegomm1"));
}

void TestAviPlayer::menus_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("entries");
    // Each entry reads object name, '=', caption, with '-' as a separator, in the order drawnMenu
    // reports them.
    QTest::newRow("File") << "mnuFile"
                          << QStringList{"mnuOpen=&Open", "mnuSep1=-", "mnuExit=&Exit"};
    QTest::newRow("Help") << "mnuHelp" << QStringList{"mnuAVIHelp=&AVI Help", "mnuAbout=A&bout"};
}

void TestAviPlayer::menus() {
    QFETCH(QString, menu);
    QFETCH(QStringList, entries);
    QCOMPARE(drawnMenu(window_, menu), entries);
}

void TestAviPlayer::open_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("good");
    QTest::addColumn<QString>("caption");
    // Both failing rows expect this caption, so bad content and a missing file are reported alike.
    const QString failed = QStringLiteral("OrvoAVI Movie Player - (No File is Loaded)");
    QTest::newRow("a movie") << "Clip.avi" << true << "OrvoAVI Movie Player - (Clip.avi)";
    QTest::newRow("not a movie") << "notes.avi" << false << failed;
    QTest::newRow("no such file") << "Missing.avi" << false << failed;
}

void TestAviPlayer::open() {
    QFETCH(QString, file);
    QFETCH(bool, good);
    QFETCH(QString, caption);
    // Each row gives checkOpen the path the dialog returns, the expected device type, the filter
    // exactly as written, the caption afterwards and whether the open succeeds.
    checkOpen(rig_, window_,
              {dir_.filePath(file), QStringLiteral("AVIVideo"),
               QStringLiteral("All Files (*.*)| *.* | Movie AVI Files (*.avi)|*.avi"), caption,
               good});
}

void TestAviPlayer::playedToTheEndIsLeftThere() {
    openMovie();
    // The spy exists before Play, so the single done at the end cannot be missed.
    QSignalSpy done(media(), &MultimediaControl::done);
    PlayerRig::clickStrip(media(), Glyph::Play);
    QVERIFY(rig_.clock);
    // With capture on, the samples the clock pulls are kept for the sound check below.
    rig_.clock->setCapture(true);
    // 22050 / 2 = 11025 steps are the 500 ms movie at 22050 a second, and the 4096 further steps
    // carry the clock beyond its end.
    rig_.clock->advance(22050 / 2 + 4096); // past the end
    // QTRY_COMPARE keeps spinning the event loop, so a done delivered through it can still arrive.
    QTRY_COMPARE(done.size(), 1);
    const std::vector<std::int16_t>& heard = rig_.clock->captured();
    // Any non-zero sample shows the movie's sound reached the output, not only its pictures.
    QVERIFY(std::any_of(heard.begin(), heard.end(), [](std::int16_t s) { return s != 0; }));
    // The window handles no event of the control: no "Prev", the movie stays at its end.
    QCOMPARE(rig_.commands(), QStringList{"Open"});
    QCOMPARE(media()->position(), 500);
    // The caption set by the open survives the end of play.
    QCOMPARE(window_->windowTitle(), QStringLiteral("OrvoAVI Movie Player - (Clip.avi)"));
}

void TestAviPlayer::helpItems_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("window"); // shown modally
    QTest::addColumn<QString>("aboutTitle");
    QTest::newRow("AVI Help") << "mnuAVIHelp"
                              << "frmHAVI"
                              << "";
    QTest::newRow("About") << "mnuAbout"
                           << "" << QStringLiteral(" About the OrviAVI Module");
}

void TestAviPlayer::helpItems() {
    QFETCH(QString, item);
    QFETCH(QString, window);
    QFETCH(QString, aboutTitle);
    checkHelpItem(rig_, window_, item, window, aboutTitle);
}

void TestAviPlayer::exitQuestion_data() {
    // addExitRows supplies the fromMenu and answer columns that exitQuestion fetches.
    addExitRows();
}

void TestAviPlayer::exitQuestion() {
    QFETCH(bool, fromMenu);
    QFETCH(int, answer);
    openMovie();
    PlayerRig::clickStrip(media(), Glyph::Play);
    // 2205 steps are 100 ms at 22050 a second, so the movie is playing when the question is asked.
    rig_.clock->advance(2205);
    checkExitQuestion(rig_, window_, fromMenu, answer,
                      QStringLiteral("Are you sure you want to quit?"));
}

QTEST_MAIN(TestAviPlayer)
#include "tst_avi_player.moc"

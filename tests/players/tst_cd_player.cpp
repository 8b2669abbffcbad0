// The CD player end to end: its stored look, "&Load" with and without a disc, playing a disc
// image through the control's own strip, the help items and the exit question, with message
// boxes answered and the engine on its manual clock.
#include "controls/device_factory.h"
#include "player_rig.h"
#include "players/cd_player_window.h"
#include "support/cue_writer.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

using controls::MultimediaControl;
using Glyph = controls::TransportButton::Glyph;
using players::CdPlayerWindow;

namespace {

// The caption is 26 spaces followed by the 19 characters of the name, giving the 45 characters
// firstShowing expects.
const QString kStoredCaption = QString(26, u' ') + QStringLiteral("OrvoMedia CD-Player");

} // namespace

// The drive is a device factory that these tests replace: init installs an empty one, useDisc puts
// a disc image in, and cleanup clears it. There is no file dialog, because Load opens whatever the
// factory provides.
class TestCdPlayer : public QObject {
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
    void loadWithNoDiscReportsNothing();
    void loadedDiscPlaysToItsEndAndStaysThere();
    void helpItems_data();
    void helpItems();
    void exitQuestion_data();
    void exitQuestion();

private:
    // Looks up a descendant of the current window by name and type. The result is null when
    // nothing matches.
    template <class T> T* child(const char* name) {
        return window_->findChild<T*>(QLatin1String(name));
    }
    MultimediaControl* media() { return child<MultimediaControl>("Tegomm1"); }
    // Replaces the drive's contents for the next open only, so the tests call it before clicking
    // Load.
    void useDisc(const QString& cue);

    QTemporaryDir dir_;
    QString disc_; // tracks of 1 s and 2 s
    QPointer<CdPlayerWindow> window_;
    PlayerRig rig_;
};

void TestCdPlayer::initTestCase() {
    QVERIFY(dir_.isValid());
    // The disc image is named from this base path, and its .cue file becomes disc_.
    const std::string base = dir_.filePath(QStringLiteral("disc")).toStdString();
    // CD sectors run at 75 a second, so 75 and 150 make the 1 s and 2 s tracks, and the whole disc
    // lasts 3000 ms.
    QVERIFY(support::writeBinCue(base, {{true, 75}, {true, 150}}));
    disc_ = QString::fromStdString(base + ".cue");
    rig_.install();
}

void TestCdPlayer::init() {
    // The drive is empty unless a test puts a disc in it.
    useDisc(dir_.filePath(QStringLiteral("no-disc.cue")));
    window_ = forms::load<CdPlayerWindow>();
    window_->showModeless();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    // The rig is aimed at this window's control, since the previous one went with cleanup.
    rig_.reset(media());
}

void TestCdPlayer::cleanup() {
    rig_.spy.reset();
    forms::destroyAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Resetting to an empty factory keeps a disc from one test out of the next.
    MultimediaControl::setDeviceFactory({});
}

void TestCdPlayer::useDisc(const QString& cue) {
    MultimediaControl::setDeviceFactory(controls::discImageDevices(cue.toStdString()));
}

void TestCdPlayer::firstShowing() {
    QCOMPARE(window_->windowTitle().size(), 45);
    QCOMPARE(window_->windowTitle(), kStoredCaption);
    auto* load = child<QPushButton>("cmdLoad");
    QCOMPARE(QApplication::focusWidget(), load);
    QVERIFY(!load->autoDefault() && !load->isDefault());
    QVERIFY(media()->isVisible());
    QCOMPARE(media()->length(), 0); // nothing open until "&Load"
    QCOMPARE(child<QLabel>("imgCD")->pixmap().size(), QSize(330, 260));
    auto* exitLabel = child<QLabel>("lblExit");
    QCOMPARE(exitLabel->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(exitLabel->font().pointSizeF(), 12.0);
    // Where the two boxes meet, the switch is drawn over the label.
    const QObjectList stack = window_->client()->children();
    // Among siblings, later children are drawn on top, so the switch's higher index puts it over
    // the label where the two overlap.
    QVERIFY(stack.indexOf(child<QWidget>("Tegosw1")) > stack.indexOf(exitLabel));
}

void TestCdPlayer::controlsStandWhereStored_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("caption");
    // Rectangles are in twips, 1440 to the inch. Captions are read through each control's text
    // property.
    QTest::newRow("cmdLoad") << "cmdLoad" << QRect(6000, 4080, 1215, 495) << "&Load";
    QTest::newRow("imgCD") << "imgCD" << QRect(360, 120, 4950, 3900) << "";
    QTest::newRow("Tegomm1") << "Tegomm1" << QRect(1920, 4080, 3510, 495) << "";
    QTest::newRow("lblExit") << "lblExit" << QRect(5640, 120, 975, 375) << "     Exit:";
    QTest::newRow("Tegosw1") << "Tegosw1" << QRect(6600, 120, 525, 630) << "";
}

void TestCdPlayer::controlsStandWhereStored() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, caption);
    checkPlace(window_, name, twips);
    // Rows with an empty caption, the image and the two controls, are checked for place alone.
    if (!caption.isEmpty())
        QCOMPARE(window_->findChild<QWidget*>(name)->property("text").toString(), caption);
}

void TestCdPlayer::tabOrder() {
    useDisc(disc_);
    // A disc is loaded first so the strip has something to act on when the round is taken from
    // Load.
    QTest::mouseClick(child<QPushButton>("cmdLoad"), Qt::LeftButton);
    // The label takes no focus.
    QCOMPARE(tabStops(child<QWidget>("cmdLoad")), (QStringList{"cmdLoad", "Tegosw1", "Tegomm1"}));
}

void TestCdPlayer::menus_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("entries");
    // The separator line is drawn above Exit although it comes first.
    QTest::newRow("File") << "mnuFile" << QStringList{"mnuSep1=-", "mnuExit=&Exit"};
    QTest::newRow("Help") << "mnuHelp" << QStringList{"mnuCDHelp=&CD Help", "mnuAbout=&About"};
}

void TestCdPlayer::menus() {
    QFETCH(QString, menu);
    QFETCH(QStringList, entries);
    QCOMPARE(drawnMenu(window_, menu), entries);
}

void TestCdPlayer::loadWithNoDiscReportsNothing() {
    auto* load = child<QPushButton>("cmdLoad");
    QTest::mouseClick(load, Qt::LeftButton);
    // Load sets the CD device type even with no disc, and the open then fails with a non-zero
    // error number.
    QCOMPARE(media()->deviceType(), QStringLiteral("CDAudio"));
    QVERIFY(media()->errorNumber() > 0);
    // A second click repeats the open instead of being ignored, which the two recorded Opens show.
    QTest::mouseClick(load, Qt::LeftButton);
    QCOMPARE(rig_.commands(), (QStringList{"Open", "Open"}));
    // A failed load leaves no file name, asks no question, keeps the stored caption and leaves
    // Load usable.
    QVERIFY(media()->fileName().isEmpty());
    QVERIFY(rig_.asked.isEmpty());
    QCOMPARE(window_->windowTitle(), kStoredCaption);
    QVERIFY(load->isEnabled());

    // A disc put in afterwards is opened by the next click.
    useDisc(disc_);
    QTest::mouseClick(load, Qt::LeftButton);
    QCOMPARE(media()->errorNumber(), 0);
    // 3000 ms is the 1 s and 2 s tracks played together.
    QCOMPARE(media()->length(), 3000);
}

void TestCdPlayer::loadedDiscPlaysToItsEndAndStaysThere() {
    useDisc(disc_);
    QTest::mouseClick(child<QPushButton>("cmdLoad"), Qt::LeftButton);
    QCOMPARE(media()->length(), 3000);
    // The spy exists before Play, so the one done at the end cannot be missed.
    QSignalSpy done(media(), &MultimediaControl::done);

    PlayerRig::clickStrip(media(), Glyph::Play);
    QVERIFY(rig_.clock);
    rig_.clock->setCapture(true);
    // 3 s at 44100 a second is 132300 steps, the whole disc, and the 4096 further steps go past
    // its end.
    rig_.clock->advance(3 * 44100 + 4096); // past the end
    QTRY_COMPARE(done.size(), 1);
    const std::vector<std::int16_t>& heard = rig_.clock->captured();
    QCOMPARE(heard[0], support::cdSample(1, 0, 0));
    // Read as two interleaved channels, the 1 s first track fills indices 0 to 88199, so index 2 *
    // 44100 + 1 = 88201 is the second sample of the second track's first step.
    QCOMPARE(heard[2 * 44100 + 1], support::cdSample(2, 0, 1)); // the second track follows
    // The window sends nothing at the end: the disc stays there.
    QCOMPARE(rig_.commands(), QStringList{"Open"});
    QCOMPARE(media()->position(), 3000);
    QCOMPARE(window_->windowTitle(), kStoredCaption);
    // Reaching the end raises no message box.
    QVERIFY(rig_.asked.isEmpty());
}

void TestCdPlayer::helpItems_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("window"); // shown modally
    QTest::addColumn<QString>("aboutTitle");
    QTest::newRow("CD Help") << "mnuCDHelp"
                             << "frmHCD"
                             << "";
    QTest::newRow("About") << "mnuAbout"
                           << "" << QStringLiteral(" About the OrviCD Player Module");
}

void TestCdPlayer::helpItems() {
    QFETCH(QString, item);
    QFETCH(QString, window);
    QFETCH(QString, aboutTitle);
    checkHelpItem(rig_, window_, item, window, aboutTitle);
}

void TestCdPlayer::exitQuestion_data() {
    addExitRows();
}

void TestCdPlayer::exitQuestion() {
    QFETCH(bool, fromMenu);
    QFETCH(int, answer);
    useDisc(disc_);
    QTest::mouseClick(child<QPushButton>("cmdLoad"), Qt::LeftButton);
    PlayerRig::clickStrip(media(), Glyph::Play);
    // 4410 steps are 100 ms at 44100 a second, so the disc is playing when the question is asked.
    rig_.clock->advance(4410);
    checkExitQuestion(rig_, window_, fromMenu, answer,
                      QStringLiteral("Are you sure you want to Exit?"));
}

QTEST_MAIN(TestCdPlayer)
#include "tst_cd_player.moc"

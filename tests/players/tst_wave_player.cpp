// The wave player end to end: its stored look, File > Open, the buttons, the position box, the
// rewind at the end and the exit question, with the dialog and message boxes answered and the
// engine on its manual clock.
#include "controls/common_dialog.h"
#include "controls/multimedia_control.h"
#include "controls/switch_control.h"
#include "forms/message_box.h"
#include "forms/registry.h"
#include "media/manual_clock_output.h"
#include "players/wave_player_window.h"
#include "support/wav_writer.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using controls::CommonDialog;
using controls::MultimediaControl;
using players::WavePlayerWindow;

namespace {

const QString kStoredCaption = QString(12, u' ') + QStringLiteral("OrvoMedia Wave Player");

struct Asked {
    QString text;
    int style;
    QString title;
};

} // namespace

class TestWavePlayer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstShowing();
    void controlsStandWhereStored_data();
    void controlsStandWhereStored();
    void openSucceedsThenFailsThenSucceeds();
    void cancelledDialogChangesNothing();
    void buttonsSendTheirCommandsEvenWithNothingOpen();
    void playsToTheEndAndRewinds();
    void positionBoxShowsPlayedTime();
    void exitQuestion_data();
    void exitQuestion();
    void closingTheFrameAsksNothing();

private:
    template <class T> T* child(const char* name) {
        return window_->findChild<T*>(QLatin1String(name));
    }
    void answerDialogWith(const QString& path);
    QStringList commands() const;

    QTemporaryDir dir_;
    QString tone_;   // 1 s at 8 kHz, stereo
    QString broken_; // not a wave file
    QPointer<WavePlayerWindow> window_;
    media::ManualClockOutput* clock_ = nullptr;
    QList<Asked> asked_;
    int answer_ = forms::AnswerOk;
    std::optional<QString> chosen_;
    std::unique_ptr<QSignalSpy> commandSpy_;
};

void TestWavePlayer::initTestCase() {
    QVERIFY(dir_.isValid());
    tone_ = dir_.filePath(QStringLiteral("Tone.wav"));
    QVERIFY(support::writeToneWav(tone_.toStdString(), 8000, 2, 8000));
    broken_ = dir_.filePath(QStringLiteral("notes.wav"));
    QVERIFY(support::writeBytes(broken_.toStdString(), {'h', 'e', 'l', 'l', 'o'}));

    MultimediaControl::setOutputFactory([this] {
        auto output = std::make_unique<media::ManualClockOutput>();
        clock_ = output.get();
        return output;
    });
    forms::setMessagePresenter([this](const forms::MessageRequest& request) {
        asked_ << Asked{request.text, request.style, request.title};
        return answer_;
    });
    CommonDialog::setPresenter([this](const CommonDialog::OpenRequest&) { return chosen_; });
}

void TestWavePlayer::init() {
    asked_.clear();
    answer_ = forms::AnswerOk;
    chosen_.reset();
    clock_ = nullptr;
    window_ = forms::load<WavePlayerWindow>();
    window_->showModeless();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    commandSpy_ = std::make_unique<QSignalSpy>(child<MultimediaControl>("Tegomm1"),
                                               &MultimediaControl::commandReceived);
}

void TestWavePlayer::cleanup() {
    commandSpy_.reset();
    forms::destroyAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestWavePlayer::answerDialogWith(const QString& path) {
    chosen_ = path;
}

QStringList TestWavePlayer::commands() const {
    QStringList words;
    for (const QList<QVariant>& call : *commandSpy_)
        words << call.at(0).toString();
    return words;
}

void TestWavePlayer::firstShowing() {
    QCOMPARE(window_->windowTitle(), kStoredCaption);
    QVERIFY(!child<QLabel>("lblFileLoad")->isVisible());
    for (const char* name : {"cmdPlay", "cmdStop", "cmdPause"})
        QVERIFY(child<QWidget>(name)->isEnabled());
    QLabel* position = child<QLabel>("lblPosition");
    QVERIFY(position->text().isEmpty());
    QCOMPARE(position->palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(position->palette().color(QPalette::WindowText), QColor(Qt::white));
    auto* media = child<MultimediaControl>("Tegomm1");
    QVERIFY(!media->isVisible());
    QCOMPARE(media->updateInterval(), 250);
    // The hidden control takes no focus: the switch comes first.
    QCOMPARE(QApplication::focusWidget(), child<QWidget>("Tegosw1"));
    QCOMPARE(child<QLabel>("lblFileLoad")->palette().color(QPalette::WindowText),
             QColor(255, 0, 0));
}

void TestWavePlayer::controlsStandWhereStored_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("caption");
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
    QWidget* widget = window_->findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget(), window_->client());
    QCOMPARE(widget->geometry(),
             QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15));
    if (!caption.isEmpty()) {
        const QVariant text = widget->property("text");
        QCOMPARE(text.toString(), caption);
    }
}

void TestWavePlayer::openSucceedsThenFailsThenSucceeds() {
    QLabel* loaded = child<QLabel>("lblFileLoad");
    answerDialogWith(tone_);
    window_->menuEntry("mnuOpen")->trigger();
    QCOMPARE(window_->windowTitle(), QStringLiteral("OrvoMedia Wave Player - (") + tone_ + ")");
    QVERIFY(child<QWidget>("cmdPlay")->isEnabled() && child<QWidget>("cmdStop")->isEnabled());
    QVERIFY(loaded->isVisible());
    QVERIFY(asked_.isEmpty());
    QCOMPARE(commands(), QStringList{"Open"});

    answerDialogWith(broken_);
    window_->menuEntry("mnuOpen")->trigger();
    QCOMPARE(window_->windowTitle(), QStringLiteral("OrvoMedia Wave Player - (No File is loaded)"));
    QCOMPARE(asked_.size(), 1);
    QCOMPARE(asked_[0].text, QStringLiteral("Can't open ") + broken_);
    QCOMPARE(asked_[0].style, 16);
    QCOMPARE(asked_[0].title, QStringLiteral("Error"));
    QVERIFY(!child<QWidget>("cmdPlay")->isEnabled() && !child<QWidget>("cmdStop")->isEnabled());
    QVERIFY(child<QWidget>("cmdPause")->isEnabled());
    QVERIFY(!loaded->isVisible()); // no longer asks for a click on a disabled Play

    // Disabled Play raises no click; Pause still sends its word.
    commandSpy_->clear();
    QTest::mouseClick(child<QWidget>("cmdPlay"), Qt::LeftButton);
    QTest::mouseClick(child<QWidget>("cmdPause"), Qt::LeftButton);
    QCOMPARE(commands(), QStringList{"Pause"});

    answerDialogWith(tone_);
    window_->menuEntry("mnuOpen")->trigger();
    QCOMPARE(window_->windowTitle(), QStringLiteral("OrvoMedia Wave Player - (") + tone_ + ")");
    QVERIFY(child<QWidget>("cmdPlay")->isEnabled() && child<QWidget>("cmdStop")->isEnabled());
    QVERIFY(loaded->isVisible());
}

void TestWavePlayer::cancelledDialogChangesNothing() {
    chosen_.reset();
    window_->menuEntry("mnuOpen")->trigger();
    QCOMPARE(window_->windowTitle(), kStoredCaption);
    QVERIFY(asked_.isEmpty());
    QVERIFY(commands().isEmpty());
    QVERIFY(child<MultimediaControl>("Tegomm1")->fileName().isEmpty());
}

void TestWavePlayer::buttonsSendTheirCommandsEvenWithNothingOpen() {
    for (const char* name : {"cmdPlay", "cmdStop", "cmdPause"})
        QTest::mouseClick(child<QWidget>(name), Qt::LeftButton);
    QCOMPARE(commands(), (QStringList{"Play", "Stop", "Pause"}));
    QCOMPARE(window_->windowTitle(), kStoredCaption);
    QVERIFY(asked_.isEmpty());
    QVERIFY(!child<QLabel>("lblFileLoad")->isVisible());
    QVERIFY(child<QLabel>("lblPosition")->text().isEmpty());
}

void TestWavePlayer::playsToTheEndAndRewinds() {
    auto* media = child<MultimediaControl>("Tegomm1");
    answerDialogWith(tone_);
    window_->menuEntry("mnuOpen")->trigger();
    QCOMPARE(media->length(), 1000);
    QSignalSpy done(media, &MultimediaControl::done);

    QTest::mouseClick(child<QWidget>("cmdPlay"), Qt::LeftButton);
    QVERIFY(clock_);
    clock_->advance(8000 + 4096); // past the end
    QTRY_COMPARE(done.size(), 1);
    // The hidden control ended the medium; the window sent it back to the start.
    QCOMPARE(commands(), (QStringList{"Open", "Play", "Prev"}));
    QCOMPARE(media->position(), 0);

    QTest::mouseClick(child<QWidget>("cmdPlay"), Qt::LeftButton);
    clock_->advance(4000);
    QCoreApplication::processEvents();
    QCOMPARE(media->position(), 500);
}

void TestWavePlayer::positionBoxShowsPlayedTime() {
    answerDialogWith(tone_);
    window_->menuEntry("mnuOpen")->trigger();
    QTest::mouseClick(child<QWidget>("cmdPlay"), Qt::LeftButton);
    clock_->advance(2000); // 250 ms
    QTRY_COMPARE(child<QLabel>("lblPosition")->text(), QStringLiteral(" 250"));
    QTest::mouseClick(child<QWidget>("cmdPause"), Qt::LeftButton);
    clock_->advance(4000);
    QCoreApplication::processEvents();
    QCOMPARE(child<QLabel>("lblPosition")->text(), QStringLiteral(" 250"));
}

void TestWavePlayer::exitQuestion_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<int>("answer");
    QTest::newRow("switch, Yes") << false << int(forms::AnswerYes);
    QTest::newRow("switch, No") << false << int(forms::AnswerNo);
    QTest::newRow("File > Exit, Yes") << true << int(forms::AnswerYes);
    QTest::newRow("File > Exit, No") << true << int(forms::AnswerNo);
}

void TestWavePlayer::exitQuestion() {
    QFETCH(bool, fromMenu);
    QFETCH(int, answer);
    auto* exitSwitch = child<controls::SwitchControl>("Tegosw1");
    answerDialogWith(tone_);
    window_->menuEntry("mnuOpen")->trigger();
    const QString caption = window_->windowTitle();
    QTest::mouseClick(child<QWidget>("cmdPlay"), Qt::LeftButton);
    clock_->advance(800);
    commandSpy_->clear();

    answer_ = answer;
    if (fromMenu)
        window_->menuEntry("mnuExit")->trigger();
    else
        QTest::mouseClick(exitSwitch, Qt::LeftButton);

    QCOMPARE(asked_.size(), 1);
    QCOMPARE(asked_[0].text, QStringLiteral("Are you sure you want to exit?"));
    QCOMPARE(asked_[0].style, 36);
    QCOMPARE(asked_[0].title, QStringLiteral("Exit"));
    QVERIFY(commands().isEmpty()); // nothing is sent to the control either way
    if (answer == forms::AnswerYes) {
        QVERIFY(!forms::find(QStringLiteral("frmKavnor")));
        QTRY_VERIFY(window_.isNull());
        return;
    }
    QVERIFY(exitSwitch->value());
    QCOMPARE(window_->windowTitle(), caption);
    // Playback goes on.
    const auto before = child<MultimediaControl>("Tegomm1")->position();
    clock_->advance(800);
    QCOMPARE(child<MultimediaControl>("Tegomm1")->position(), before + 100);
}

void TestWavePlayer::closingTheFrameAsksNothing() {
    window_->close();
    QVERIFY(asked_.isEmpty());
    QVERIFY(!forms::find(QStringLiteral("frmKavnor")));
    QTRY_VERIFY(window_.isNull());
}

QTEST_MAIN(TestWavePlayer)
#include "tst_wave_player.moc"

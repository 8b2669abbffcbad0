// SIGTERM and SIGINT end the program as the main menu's Exit does, with a medium playing and a
// message box open as well: within a second, nothing asked, every window and medium closed.
#include "app/start_up.h"
#include "app/termination.h"
#include "controls/common_dialog.h"
#include "controls/multimedia_control.h"
#include "forms/form.h"
#include "forms/message_box.h"
#include "forms/registry.h"
#include "run_until_ended.h"
#include "support/wav_writer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>

#include <unistd.h>

namespace {

forms::Form* window(const char* name) {
    return forms::find(QLatin1String(name));
}

using apptest::runUntilEnded;

// Whether the process `pid` has a handler of its own for `signal` (its SigCgt mask).
bool catches(qint64 pid, int signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

} // namespace

class TestTermination : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void endsWhatever_data();
    void endsWhatever();
    void endsTheRealProgram_data();
    void endsTheRealProgram();

private:
    QTemporaryDir dir_;
};

void TestTermination::initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY(support::writeToneWav(dir_.filePath("tone.wav").toStdString(), 8000, 1, 8000 * 60));
    controls::CommonDialog::setPresenter(
        [this](const controls::CommonDialog::OpenRequest&) -> std::optional<QString> {
            return dir_.filePath("tone.wav");
        });
}

void TestTermination::init() {
    app::endProgramOnTerminationSignals(); // the handler goes back to the default after a signal
    app::startUp();
    QVERIFY(QTest::qWaitForWindowExposed(window("frmOrvoMedia")));
}

void TestTermination::cleanup() {
    forms::setMessagePresenter({});
    forms::destroyAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestTermination::endsWhatever_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<bool>("boxOpen");
    for (int signal : {SIGTERM, SIGINT}) {
        const char* name = signal == SIGTERM ? "SIGTERM" : "SIGINT";
        QTest::addRow("%s, main menu", name) << signal << false << false;
        QTest::addRow("%s, wave playing", name) << signal << true << false;
        QTest::addRow("%s, wave playing, exit question open", name) << signal << true << true;
    }
}

void TestTermination::endsWhatever() {
    QFETCH(int, signal);
    QFETCH(bool, playing);
    QFETCH(bool, boxOpen);
    int asked = 0;
    // The real box for the exit question, counting every other one asked.
    forms::setMessagePresenter([&](const forms::MessageRequest& request) {
        ++asked;
        return forms::presentMessageBox(request);
    });
    QElapsedTimer sinceSignal;
    const auto raise = [&] {
        sinceSignal.start();
        ::kill(::getpid(), signal);
    };
    bool played = false;
    QPointer<controls::MultimediaControl> media;
    if (playing) {
        QTimer::singleShot(0, qApp, [] {
            window("frmOrvoMedia")->menuEntry("mnuWavPlayer")->trigger(); // shown modally
        });
        QTimer::singleShot(20, qApp, [&] { // inside the player's modal loop
            forms::Form* player = window("frmKavnor");
            if (!player)
                return QCoreApplication::exit(-2);
            media = player->findChild<controls::MultimediaControl*>(QStringLiteral("Tegomm1"));
            player->menuEntry("mnuOpen")->trigger();
            QTest::mouseClick(player->findChild<QWidget*>(QStringLiteral("cmdPlay")),
                              Qt::LeftButton);
            QTest::qWait(200);
            played = media->position() > 0;
            QTimer::singleShot(boxOpen ? 100 : 0, qApp, raise);
            if (boxOpen) // blocks in the box's own loop
                QTest::mouseClick(player->findChild<QWidget*>(QStringLiteral("Tegosw1")),
                                  Qt::LeftButton);
        });
    } else {
        QTimer::singleShot(0, qApp, raise);
    }
    QCOMPARE(runUntilEnded(), 0);
    const qint64 took = sinceSignal.elapsed();
    QVERIFY2(took < 1000, qPrintable(QString::number(took)));
    QCOMPARE(played, playing);
    QCOMPARE(asked, boxOpen ? 1 : 0); // the exit question only, already open; nothing more
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!window("frmOrvoMedia") || !window("frmOrvoMedia")->isVisible());
    // What main() does next: every window goes, and with it the medium and its threads.
    forms::destroyAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(media.isNull());
}

void TestTermination::endsTheRealProgram_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestTermination::endsTheRealProgram() {
    QFETCH(int, signal);
    QProcess program;
    program.start(QStringLiteral(KAVNOR3_PATH), {});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(catches(program.processId(), signal), 20000);
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ::kill(pid_t(program.processId()), signal);
    QVERIFY(program.waitForFinished(5000));
    QVERIFY2(sinceSignal.elapsed() < 1000, qPrintable(QString::number(sinceSignal.elapsed())));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_MAIN(TestTermination)
#include "tst_termination.moc"

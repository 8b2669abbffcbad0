// The About message: one text for every player, shown as an information box under the
// player's own title, with the message presenter answering.
#include "forms/message_box.h"
#include "help/about_message.h"

#include <QtTest>

namespace {

// Nine sentences' pieces, each with a blank at both ends, then the two copyright notices.
const QString kAboutText = QStringLiteral(
    " It's a  simple MultiMedia Package. My  intent was to develope an easy  straight forward "
    "application that  anyone can use. I think I have  accomplished that with this program.  "
    "TegoSoft OCX Control Kit was used to  create the media controls and  the exit switch of "
    "this package. TegoSoft OCX Control Kit Copyright (C) TegoSoft. Copyright (C) OrvoMedia. "
    "All rights reserved.");

struct Asked {
    QString text;
    int style;
    QString title;
    QWidget* owner;
};

} // namespace

class TestAboutMessage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void textIsOneLineWithItsJoints();
    void shownUnderEachTitle_data();
    void shownUnderEachTitle();

private:
    QList<Asked> asked_;
};

void TestAboutMessage::initTestCase() {
    forms::setMessagePresenter([this](const forms::MessageRequest& request) {
        asked_ << Asked{request.text, request.style, request.title, request.parent};
        return forms::AnswerOk;
    });
}

void TestAboutMessage::init() {
    asked_.clear();
}

void TestAboutMessage::textIsOneLineWithItsJoints() {
    const QString text = help::aboutText();
    QCOMPARE(text, kAboutText);
    QVERIFY(!text.contains(u'\n') && !text.contains(u'\r'));

    // The first nine pieces: 279 characters, a blank at both ends, two at each of 8 joints.
    const QString pieces = text.left(279);
    QVERIFY(pieces.startsWith(u' ') && pieces.endsWith(u' '));
    QVERIFY(text.at(279) != u' ');
    QCOMPARE(pieces.count(QStringLiteral("  ")), 8);
    QVERIFY(!pieces.contains(QStringLiteral("   ")));
    QVERIFY(!text.mid(279).contains(QStringLiteral("  ")));
}

void TestAboutMessage::shownUnderEachTitle_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::newRow("wave") << help::kWaveAboutTitle << " About the OrviWAV Module";
    QTest::newRow("MIDI") << help::kMidiAboutTitle << " About the OrviMIDI Module";
    QTest::newRow("CD") << help::kCdAboutTitle << " About the OrviCD Player Module";
    QTest::newRow("AVI") << help::kAviAboutTitle << " About the OrviAVI Module";
}

void TestAboutMessage::shownUnderEachTitle() {
    QFETCH(QString, title);
    QFETCH(QString, shown);
    // Twice in a row: the same box both times, nothing carried over; over the window asking.
    QWidget player;
    auto* menuOwner = new QWidget(&player);
    help::showAbout(menuOwner, title);
    help::showAbout(menuOwner, title);
    QCOMPARE(asked_.size(), 2);
    for (const Asked& box : std::as_const(asked_)) {
        QCOMPARE(box.text, kAboutText);
        QCOMPARE(box.style, 64);
        QCOMPARE(box.title, shown);
        QCOMPARE(box.owner, &player);
    }
}

QTEST_MAIN(TestAboutMessage)
#include "tst_about_message.moc"

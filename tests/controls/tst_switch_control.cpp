/*
 * Checks SwitchControl as a two-state lever. Fixture places a 35 x 42 switch with distinct knob
 * and slot colours, and drawnUp reads the grabbed image to tell which way the lever is drawn. Each
 * test can then compare value() with what is on screen and count clicked signals from mouse, space
 * and setValue.
 */
#include "controls/switch_control.h"

#include "button_input.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

using controls::SwitchControl;

namespace {

// The knob is drawn in the Button colour and the slot in Shadow, so drawnUp can tell them apart by
// exact pixel.
const QColor knobFace(192, 192, 192);
const QColor slot(0, 0, 0);

// A switch placed as on the players: 35 x 42 px.
struct Fixture {
    QWidget window;
    SwitchControl* lever = new SwitchControl(&window);

    Fixture() {
        window.resize(80, 80);
        lever->setGeometry(10, 10, 35, 42);
        QPalette palette;
        palette.setColor(QPalette::Button, knobFace);
        palette.setColor(QPalette::Shadow, slot);
        lever->setPalette(palette);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // Where the knob is seen: the centre column shows the knob's face over its end of the
    // slot and the black slot at the other end.
    bool drawnUp() const {
        const QImage image = lever->grab().toImage();
        // For 35 x 42 this samples column 17 at rows 10 and 31.
        const int x = image.width() / 2;
        const QColor upper = image.pixelColor(x, image.height() / 4);
        const QColor lower = image.pixelColor(x, image.height() * 3 / 4);
        if (upper == knobFace && lower == slot)
            return true;
        if (upper == slot && lower == knobFace)
            return false;
        // Any other pair of colours ends the run at once, since qFatal does not return.
        qFatal("the lever is drawn neither up nor down");
    }
};

} // namespace

class TestSwitchControl : public QObject {
    Q_OBJECT
private slots:
    void startsFalseAndTakesFocus();
    void flipsAndClicks_data();
    void flipsAndClicks();
    void writingTruePutsLeverBackUp();
};

void TestSwitchControl::startsFalseAndTakesFocus() {
    Fixture f;
    QVERIFY(!f.lever->value()); // stored with its values all zero
    QVERIFY(!f.drawnUp());
    // StrongFocus: the lever takes focus both by tab and by click.
    QCOMPARE(f.lever->focusPolicy(), Qt::StrongFocus);
}

void TestSwitchControl::flipsAndClicks_data() {
    QTest::addColumn<Input>("input");
    QTest::newRow("mouse") << Input::Mouse;
    QTest::newRow("space") << Input::Space;
}

void TestSwitchControl::flipsAndClicks() {
    QFETCH(Input, input);
    Fixture f;
    QSignalSpy clicks(f.lever, &SwitchControl::clicked);

    // Each operation flips the value and emits exactly one clicked.
    operate(f.lever, input);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(f.lever->value(), true);
    QCOMPARE(f.drawnUp(), true);

    operate(f.lever, input);
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(f.lever->value(), false);
    QCOMPARE(f.drawnUp(), false);
}

void TestSwitchControl::writingTruePutsLeverBackUp() {
    Fixture f;
    QSignalSpy clicks(f.lever, &SwitchControl::clicked);
    operate(f.lever, Input::Mouse);
    operate(f.lever, Input::Mouse);
    QCOMPARE(f.drawnUp(), false);

    // setValue moves the lever without emitting clicked, as the count staying at 2 shows.
    f.lever->setValue(true);
    QVERIFY(f.lever->value());
    QVERIFY(f.drawnUp());
    QCOMPARE(clicks.count(), 2); // the write raises no click of its own
}

QTEST_MAIN(TestSwitchControl)
#include "tst_switch_control.moc"

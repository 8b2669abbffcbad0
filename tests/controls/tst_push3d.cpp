/*
 * Checks Push3D by input and by pixels: Fixture places one 49 x 25 button with bevel 4 in a shown,
 * active window and gives it a palette whose colours each mark one role. Grabbed images can then
 * be read back as face, highlight, shadow or caption. Click tests drive the button through
 * operate, and drawing tests compare pixels grabbed before and after a change of enabled state,
 * pressed state or focus.
 */
#include "controls/push3d.h"

#include "button_input.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

using controls::Push3D;

namespace {

// Each role has its own colour so a pixel's colour tells which part drew it; the two caption
// colours differ by channel so pixelsLike can tell them apart.
const QColor face(192, 192, 192);
const QColor light(255, 255, 255);
const QColor dark(128, 128, 128);
const QColor ink(200, 0, 0);     // the caption while enabled
const QColor greyInk(0, 0, 200); // the caption while disabled

QPalette testPalette() {
    QPalette palette;
    palette.setColor(QPalette::Button, face);
    palette.setColor(QPalette::Light, light);
    palette.setColor(QPalette::Dark, dark);
    palette.setColor(QPalette::Shadow, Qt::black);
    // Set for both Active and Inactive groups so the enabled caption is ink whether or not the
    // window holds focus.
    palette.setColor(QPalette::Active, QPalette::ButtonText, ink);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, ink);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, greyInk);
    return palette;
}

// Pixels whose colour leans clearly towards `colour`'s one strong channel (red or blue).
int pixelsLike(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const bool red = c.red() > 120 && c.green() < 80 && c.blue() < 80;
            const bool blue = c.blue() > 120 && c.green() < 80 && c.red() < 80;
            count += (colour == ink ? red : blue) ? 1 : 0;
        }
    }
    return count;
}

// A button placed as on the wave player: 49 x 25 px, bevel 4.
struct Fixture {
    QWidget window;
    // Owned by window, which deletes it along with the Fixture.
    Push3D* button = new Push3D(&window);

    Fixture() {
        window.resize(100, 60);
        button->setGeometry(10, 10, 49, 25);
        button->setPalette(testPalette());
        button->setCaption(QStringLiteral("Play"));
        button->setBevelWidth(4);
        window.show();
        // Made the active window so focus and the Active palette group apply to the button.
        QApplication::setActiveWindow(&window);
    }
    // Renders the button alone in its own coordinates, so x 0 is its left edge.
    QImage image() const { return button->grab().toImage(); }
};

} // namespace

class TestPush3D : public QObject {
    Q_OBJECT
private slots:
    void clicksOnlyWhileEnabled_data();
    void clicksOnlyWhileEnabled();
    void drawsCaptionInButtonTextGreyWhenDisabled();
    void bevelHasStoredWidthAndSinksWhileHeld_data();
    void bevelHasStoredWidthAndSinksWhileHeld();
    void showsFocusMark();
    void ampersandMakesNoAccessKey();
};

void TestPush3D::clicksOnlyWhileEnabled_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<Input>("input");
    QTest::addColumn<int>("clicks");
    QTest::newRow("enabled, mouse") << true << Input::Mouse << 1;
    QTest::newRow("enabled, space") << true << Input::Space << 1;
    QTest::newRow("enabled, enter") << true << Input::Enter << 1;
    QTest::newRow("enabled, keypad enter") << true << Input::KeypadEnter << 1;
    // Escape is the one key among the rows that must not click.
    QTest::newRow("enabled, escape") << true << Input::Escape << 0;
    QTest::newRow("disabled, mouse") << false << Input::Mouse << 0;
    QTest::newRow("disabled, space") << false << Input::Space << 0;
    QTest::newRow("disabled, enter") << false << Input::Enter << 0;
}

void TestPush3D::clicksOnlyWhileEnabled() {
    QFETCH(bool, enabled);
    QFETCH(Input, input);
    QFETCH(int, clicks);
    Fixture f;
    f.button->setEnabled(enabled);
    QSignalSpy spy(f.button, &Push3D::clicked);
    operate(f.button, input);
    QCOMPARE(spy.count(), clicks);
}

void TestPush3D::drawsCaptionInButtonTextGreyWhenDisabled() {
    Fixture f;
    const QImage enabled = f.image();
    // More than 10 red pixels shows a caption was drawn; zero blue shows the disabled colour was
    // not used.
    QVERIFY(pixelsLike(enabled, ink) > 10);
    QCOMPARE(pixelsLike(enabled, greyInk), 0);

    f.button->setEnabled(false);
    const QImage disabled = f.image();
    QCOMPARE(pixelsLike(disabled, ink), 0);
    QVERIFY(pixelsLike(disabled, greyInk) > 10);
}

void TestPush3D::bevelHasStoredWidthAndSinksWhileHeld_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("the kit's default") << 2;
    QTest::newRow("the wave player's") << 4;
}

void TestPush3D::bevelHasStoredWidthAndSinksWhileHeld() {
    QFETCH(int, width);
    Fixture f;
    f.button->setBevelWidth(width);
    // For height 25 this is row 12, on the side bevels clear of the top and bottom edges.
    const int midY = f.button->height() / 2;
    const int lastRight = f.button->width() - 2; // inside the black outline

    QImage up = f.image();
    QCOMPARE(up.pixelColor(width, midY), light); // the bevel's innermost ring, left side
    // The next pixel in is face, so the bevel is exactly `width` wide inside the outline at x 0.
    QCOMPARE(up.pixelColor(width + 1, midY), face);
    QCOMPARE(up.pixelColor(lastRight, midY), dark);

    // While held the bevel inverts: shadow colour on the left, highlight on the right.
    QTest::mousePress(f.button, Qt::LeftButton);
    QImage down = f.image();
    QCOMPARE(down.pixelColor(width, midY), dark);
    QCOMPARE(down.pixelColor(lastRight, midY), light);
    // Released so the button is not left in the pressed state.
    QTest::mouseRelease(f.button, Qt::LeftButton);
}

void TestPush3D::showsFocusMark() {
    Fixture f;
    // A second focusable button takes focus first, so the first image really shows the button
    // without focus.
    auto* other = new Push3D(&f.window);
    other->setGeometry(60, 10, 30, 25);
    other->show();
    other->setFocus();
    const QImage unfocused = f.image();
    f.button->setFocus();
    QVERIFY(f.button->hasFocus());
    const QImage focused = f.image();

    // The dotted mark runs down the left of the face, just inside the bevel, clear of the
    // caption.
    const int x = f.button->bevelWidth() + 2;
    auto inkInColumn = [&](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            count += image.pixelColor(x, y) == ink ? 1 : 0;
        return count;
    };
    QCOMPARE(inkInColumn(unfocused), 0);
    // Compared by exact ink colour, so the mark must be drawn in the ButtonText colour.
    QVERIFY(inkInColumn(focused) > 3);
}

// The caption is kept and shown literally; the ampersand yields no shortcut.
void TestPush3D::ampersandMakesNoAccessKey() {
    Fixture f;
    f.button->setCaption(QStringLiteral("&Play"));
    QVERIFY(f.button->shortcut().isEmpty());
    QCOMPARE(f.button->caption(), QStringLiteral("&Play"));
}

QTEST_MAIN(TestPush3D)
#include "tst_push3d.moc"

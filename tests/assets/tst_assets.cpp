// Every picture and icon a window stores is embedded at its resource path, at the pixel size
// the window shows it at, and no richer in colour than the window stores it.
#include <QImage>
#include <QTest>

class TestAssets : public QObject {
    Q_OBJECT
private slots:
    void storedAsset_data();
    void storedAsset();
};

void TestAssets::storedAsset_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("colours"); // 0: true colour

    const struct {
        const char* path;
        int width, height, colours;
    } rows[] = {
        {":/pictures/skyline.png", 210, 210, 0},
        {":/pictures/speakers.png", 820, 588, 256},
        {":/pictures/speakers-help.png", 328, 236, 256},
        {":/pictures/sax.png", 187, 236, 256},
        {":/pictures/discs.png", 330, 260, 256},
        {":/pictures/vcr.png", 306, 140, 256},
        {":/icons/figure-32.png", 32, 32, 16},
        {":/icons/figure-16.png", 16, 16, 16},
        {":/icons/scope-32.png", 32, 32, 16},
        {":/icons/scope-16.png", 16, 16, 16},
        {":/icons/divide-32.png", 32, 32, 16},
        {":/icons/divide-16.png", 16, 16, 16},
        {":/icons/disc-32.png", 32, 32, 16},
        {":/icons/island-32.png", 32, 32, 16},
        {":/icons/island-16.png", 16, 16, 16},
    };
    for (const auto& row : rows)
        QTest::newRow(row.path) << QString::fromLatin1(row.path) << QSize(row.width, row.height)
                                << row.colours;
}

void TestAssets::storedAsset() {
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(int, colours);

    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path + " does not load"));
    QCOMPARE(image.size(), size);
    if (colours != 0) {
        QCOMPARE(image.format(), QImage::Format_Indexed8);
        // An icon's table carries one clear entry besides its colours: the mask.
        const int clear = colours == 16 ? 1 : 0;
        QVERIFY(image.colorCount() <= colours + clear);
    }
}

QTEST_GUILESS_MAIN(TestAssets)
#include "tst_assets.moc"

// Numbers as the position box shows them.
#include "forms/number_text.h"

#include <QtTest>

class TestNumberText : public QObject {
    Q_OBJECT
private slots:
    // Non-negative numbers get a leading blank where negatives carry their minus sign, so 37 shows
    // as " 37" and -20 as "-20"; the rows reach both 32-bit limits.
    void text_data() {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << " 0";
        QTest::newRow("positive") << qint64(37) << " 37";
        QTest::newRow("negative") << qint64(-20) << "-20";
        QTest::newRow("largest 32-bit") << qint64(2147483647) << " 2147483647";
        QTest::newRow("smallest 32-bit") << qint64(-2147483648LL) << "-2147483648";
    }
    void text() {
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QCOMPARE(forms::numberText(value), text);
    }
};

QTEST_APPLESS_MAIN(TestNumberText)
#include "tst_number_text.moc"

// The real message-box presenter: the icon, buttons, default, title and text of each style,
// the answer number of the button pressed, and the window the box belongs to.
#include "forms/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// The shown box: over its owner and modal, then its title, text, icon, buttons and default.
void inspect(QMessageBox* box, QWidget* owner, int icon, const QList<int>& buttons,
             int defaultButton) {
    QCOMPARE(box->parentWidget(), owner);
    QVERIFY(box->isModal());
    const QPoint offCentre = box->frameGeometry().center() - owner->frameGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 4, "centred over its owner");
    QCOMPARE(box->windowTitle(), QStringLiteral(" About"));
    QCOMPARE(box->text(), QStringLiteral("  two  blanks  "));
    QCOMPARE(int(box->icon()), icon);
    QList<int> shown;
    for (QAbstractButton* b : box->buttons())
        shown << int(box->standardButton(b));
    std::sort(shown.begin(), shown.end());
    QCOMPARE(shown, buttons);
    QCOMPARE(int(box->standardButton(box->defaultButton())), defaultButton);
}

} // namespace

class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    void realPresenter_data();
    void realPresenter();
    void replaceablePresenter();
};

void TestMessageBox::realPresenter_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QList<int>>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("answer");
    const int yes = QMessageBox::Yes, no = QMessageBox::No, ok = QMessageBox::Ok;
    QTest::newRow("16 critical, OK")
        << 16 << int(QMessageBox::Critical) << QList<int>{ok} << ok << ok << 1;
    QTest::newRow("36 question, Yes")
        << 36 << int(QMessageBox::Question) << QList<int>{yes, no} << yes << yes << 6;
    QTest::newRow("36 question, No")
        << 36 << int(QMessageBox::Question) << QList<int>{yes, no} << yes << no << 7;
    QTest::newRow("64 information, OK")
        << 64 << int(QMessageBox::Information) << QList<int>{ok} << ok << ok << 1;
}

void TestMessageBox::realPresenter() {
    QFETCH(int, style);
    QFETCH(int, icon);
    QFETCH(QList<int>, buttons);
    QFETCH(int, defaultButton);
    QFETCH(int, press);
    QFETCH(int, answer);

    // The owner is named by the handler, not found as the active window, which another
    // window holds here.
    QWidget owner;
    owner.setGeometry(300, 200, 500, 400);
    auto* handlerWidget = new QWidget(&owner);
    owner.show();
    QWidget other;
    other.setGeometry(0, 0, 100, 100);
    other.show();
    QApplication::setActiveWindow(&other);

    bool seen = false;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen = true;
        inspect(box, &owner, icon, buttons, defaultButton);
        // Answered even when a check failed, so that the box's loop ends.
        if (QAbstractButton* button = box->button(QMessageBox::StandardButton(press)))
            button->click();
        else
            box->close();
    });
    QCOMPARE(forms::messageBox(handlerWidget, QStringLiteral("  two  blanks  "), style,
                               QStringLiteral(" About")),
             answer);
    QVERIFY(seen);
}

void TestMessageBox::replaceablePresenter() {
    QList<forms::MessageRequest> asked;
    auto previous = forms::setMessagePresenter([&](const forms::MessageRequest& r) {
        asked << r;
        return forms::AnswerNo;
    });
    QWidget window;
    auto* handlerWidget = new QWidget(&window);
    QCOMPARE(forms::messageBox(handlerWidget, QStringLiteral("Are you sure?"), 36,
                               QStringLiteral("Exit")),
             7);
    forms::setMessagePresenter(previous);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].parent, &window);
    QCOMPARE(asked[0].text, QStringLiteral("Are you sure?"));
    QCOMPARE(asked[0].style, 36);
    QCOMPARE(asked[0].title, QStringLiteral("Exit"));
}

QTEST_MAIN(TestMessageBox)
#include "tst_message_box.moc"

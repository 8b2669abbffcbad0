#pragma once

// What the player windows' tests share: message boxes and the Open dialog answered as told, the
// engine on a manual clock, the words written to a window's multimedia control, and checks of
// the stored look.
#include "controls/common_dialog.h"
#include "controls/multimedia_control.h"
#include "controls/switch_control.h"
#include "controls/transport_button.h"
#include "forms/form.h"
#include "forms/message_box.h"
#include "forms/registry.h"
#include "media/manual_clock_output.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>

struct Asked {
    QString text;
    int style;
    QString title;
    QWidget* owner;       // the window the box belongs to
    QString ownerCaption; // that window's caption while the box is shown
};

class PlayerRig {
public:
    // Once per test program: every box, dialog and audio output goes through the rig.
    void install() {
        controls::MultimediaControl::setOutputFactory([this] {
            auto output = std::make_unique<media::ManualClockOutput>();
            clock = output.get();
            return output;
        });
        forms::setMessagePresenter([this](const forms::MessageRequest& request) {
            const QString caption = request.parent ? request.parent->windowTitle() : QString();
            asked << Asked{request.text, request.style, request.title, request.parent, caption};
            return answer;
        });
        controls::CommonDialog::setPresenter(
            [this](const controls::CommonDialog::OpenRequest& request) {
                dialogs << request;
                return chosen;
            });
    }

    // Before each test: nothing asked, OK to every box, the dialog cancelled, and the words sent
    // to `media` from now on recorded.
    void reset(controls::MultimediaControl* media) {
        asked.clear();
        dialogs.clear();
        answer = forms::AnswerOk;
        chosen.reset();
        clock = nullptr;
        spy = std::make_unique<QSignalSpy>(media, &controls::MultimediaControl::commandReceived);
    }

    QStringList commands() const {
        QStringList words;
        for (const QList<QVariant>& call : *spy)
            words << call.at(0).toString();
        return words;
    }

    // Clicks one button of the control's own strip, as the user does.
    static void clickStrip(controls::MultimediaControl* media,
                           controls::TransportButton::Glyph glyph) {
        for (auto* button : media->findChildren<controls::TransportButton*>()) {
            if (button->glyph() == glyph)
                QTest::mouseClick(button, Qt::LeftButton);
        }
    }

    QList<Asked> asked;
    QList<controls::CommonDialog::OpenRequest> dialogs; // the Open dialogs shown
    int answer = forms::AnswerOk;
    std::optional<QString> chosen;
    media::ManualClockOutput* clock = nullptr; // the newest open's
    std::unique_ptr<QSignalSpy> spy;
};

// A menu's entries as the user sees them opened: "name=caption", "name=-" for a separator
// line; an entry the menu does not draw is left out.
inline QStringList drawnMenu(forms::Form* window, const QString& name) {
    QStringList entries;
    auto* menu = window->findChild<QMenu*>(name);
    if (!menu)
        return {QStringLiteral("no menu ") + name};
    menu->popup(window->mapToGlobal(QPoint(0, 0)));
    if (!QTest::qWaitForWindowExposed(menu))
        return {QStringLiteral("menu not shown")};
    for (QAction* action : menu->actions()) {
        if (menu->actionGeometry(action).isEmpty())
            continue;
        const QString caption = action->isSeparator() ? QStringLiteral("-") : action->text();
        entries << action->objectName() + QLatin1Char('=') + caption;
    }
    menu->close();
    return entries;
}

// A control of the window, on its client area at the stored place (twips, 15 to a pixel).
inline void checkPlace(forms::Form* window, const QString& name, const QRect& twips) {
    QWidget* widget = window->findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(widget->parentWidget(), window->client());
    QCOMPARE(widget->geometry(),
             QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15));
}

// The controls Tab takes the focus through, from `first` round to it again; a strip button counts
// as its multimedia control, and the strip's buttons as one stop.
inline QStringList tabStops(QWidget* first) {
    QStringList stops;
    first->setFocus(Qt::TabFocusReason);
    for (int step = 0; step < 20; ++step) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            break;
        QWidget* control =
            qobject_cast<controls::TransportButton*>(focus) ? focus->parentWidget() : focus;
        if (control == first && !stops.isEmpty())
            break;
        if (stops.isEmpty() || stops.last() != control->objectName())
            stops << control->objectName();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return stops;
}

// Picks the help or About item while the rig answers; returns the name of the window the item
// showed modally (closing it so that the item returns), or "" when it showed none.
inline QString pickHelpItem(forms::Form* window, const char* item) {
    auto shown = std::make_shared<QString>();
    QTimer::singleShot(0, window, [shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            *shown = modal->objectName();
            modal->close();
        }
    });
    window->menuEntry(item)->trigger();
    QCoreApplication::processEvents();
    return *shown;
}

// What File > Open passes and shows on one player.
struct OpenCase {
    QString path;       // chosen in the dialog
    QString deviceType; // written to the control
    QString filter;     // handed to the dialog, as stored
    QString caption;    // afterwards
    bool good;          // the control opens it
};

// File > Open with `path` chosen: the dialog offered the stored filter with its second pair
// selected; the caption tells the outcome; the control got the device type, the path and "Open"
// alone; only a failure shows its box, over the player, once the caption says so.
inline void checkOpen(PlayerRig& rig, forms::Form* window, const OpenCase& expected) {
    auto* media = window->findChild<controls::MultimediaControl*>(QStringLiteral("Tegomm1"));
    auto* dialog = window->findChild<controls::CommonDialog*>(QStringLiteral("CMDialog1"));
    QVERIFY(dialog);
    rig.chosen = expected.path;
    window->menuEntry("mnuOpen")->trigger();
    QCOMPARE(dialog->filter(), expected.filter);
    QCOMPARE(dialog->filterIndex(), 2);
    QCOMPARE(rig.dialogs.size(), 1);
    QCOMPARE(rig.dialogs[0].filters, controls::parseFilter(expected.filter).value());
    QCOMPARE(rig.dialogs[0].selectedFilter, 1);
    QCOMPARE(rig.dialogs[0].parent, window);

    QCOMPARE(window->windowTitle(), expected.caption);
    QCOMPARE(media->deviceType(), expected.deviceType);
    QCOMPARE(media->fileName(), expected.path);
    QCOMPARE(rig.commands(), QStringList{"Open"});
    QCOMPARE(rig.asked.size(), expected.good ? 0 : 1);
    if (expected.good)
        return;
    QCOMPARE(rig.asked[0].text, QStringLiteral("Can't open ") + expected.path);
    QCOMPARE(rig.asked[0].style, 16);
    QCOMPARE(rig.asked[0].title, QStringLiteral("Error"));
    QCOMPARE(rig.asked[0].owner, window);
    QCOMPARE(rig.asked[0].ownerCaption, expected.caption);
}

// A help item shows its help window modally (`shown`), the About item its box under
// `aboutTitle`; neither sends the control anything.
inline void checkHelpItem(PlayerRig& rig, forms::Form* window, const QString& item,
                          const QString& shown, const QString& aboutTitle) {
    QCOMPARE(pickHelpItem(window, item.toLatin1().constData()), shown);
    QCOMPARE(rig.asked.size(), aboutTitle.isEmpty() ? 0 : 1);
    if (!aboutTitle.isEmpty()) {
        QCOMPARE(rig.asked[0].title, aboutTitle);
        QCOMPARE(rig.asked[0].style, 64);
        QCOMPARE(rig.asked[0].owner, window);
    }
    QVERIFY(rig.commands().isEmpty());
}

// The two ways to ask, each answered both ways.
inline void addExitRows() {
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<int>("answer");
    QTest::newRow("switch, Yes") << false << int(forms::AnswerYes);
    QTest::newRow("switch, No") << false << int(forms::AnswerNo);
    QTest::newRow("File > Exit, Yes") << true << int(forms::AnswerYes);
    QTest::newRow("File > Exit, No") << true << int(forms::AnswerNo);
}

// Asks `question` over the window while a medium plays. Yes unloads the window; No writes the
// switch's property 1 True and leaves the caption and the playing medium alone. Nothing is sent
// to the control either way.
inline void checkExitQuestion(PlayerRig& rig, forms::Form* window, bool fromMenu, int answer,
                              const QString& question) {
    QPointer<forms::Form> alive(window);
    const QString name = window->objectName();
    const QString caption = window->windowTitle();
    auto* exitSwitch = window->findChild<controls::SwitchControl*>(QStringLiteral("Tegosw1"));
    auto* media = window->findChild<controls::MultimediaControl*>(QStringLiteral("Tegomm1"));
    rig.spy->clear();
    QVERIFY(!exitSwitch->value()); // as stored: property 1 false until an answer but Yes

    rig.answer = answer;
    if (fromMenu)
        window->menuEntry("mnuExit")->trigger();
    else
        QTest::mouseClick(exitSwitch, Qt::LeftButton);

    QCOMPARE(rig.asked.size(), 1);
    QCOMPARE(rig.asked[0].text, question);
    QCOMPARE(rig.asked[0].style, 36);
    QCOMPARE(rig.asked[0].title, QStringLiteral("Exit"));
    QCOMPARE(rig.asked[0].owner, window);
    QVERIFY(rig.commands().isEmpty());
    if (answer == forms::AnswerYes) {
        QVERIFY(!forms::find(name));
        QTRY_VERIFY(alive.isNull());
        return;
    }
    QVERIFY(exitSwitch->value());
    QCOMPARE(window->windowTitle(), caption);
    const qint32 before = media->position();
    rig.clock->advance(rig.clock->format().sampleRate / 10);
    QCOMPARE(media->position(), before + 100); // still playing
}

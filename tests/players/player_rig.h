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
            asked << Asked{request.text, request.style, request.title};
            return answer;
        });
        controls::CommonDialog::setPresenter(
            [this](const controls::CommonDialog::OpenRequest&) { return chosen; });
    }

    // Before each test: nothing asked, OK to every box, the dialog cancelled, and the words sent
    // to `media` from now on recorded.
    void reset(controls::MultimediaControl* media) {
        asked.clear();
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
    int answer = forms::AnswerOk;
    std::optional<QString> chosen;
    media::ManualClockOutput* clock = nullptr; // the newest open's
    std::unique_ptr<QSignalSpy> spy;
};

// The captions of a menu's entries, "-" for a separator line.
inline QStringList menuCaptions(forms::Form* window, const QString& menu) {
    QStringList captions;
    for (QAction* action : window->findChild<QMenu*>(menu)->actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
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

// File > Open with `path` chosen: the caption tells the outcome, the control got the device type,
// the path and "Open" alone, and only a failure shows its box.
inline void checkOpen(PlayerRig& rig, forms::Form* window, const QString& path,
                      const QString& deviceType, const QString& caption, bool good) {
    auto* media = window->findChild<controls::MultimediaControl*>(QStringLiteral("Tegomm1"));
    rig.chosen = path;
    window->menuEntry("mnuOpen")->trigger();
    QCOMPARE(window->windowTitle(), caption);
    QCOMPARE(media->deviceType(), deviceType);
    QCOMPARE(media->fileName(), path);
    QCOMPARE(rig.commands(), QStringList{"Open"});
    QCOMPARE(rig.asked.size(), good ? 0 : 1);
    if (good)
        return;
    QCOMPARE(rig.asked[0].text, QStringLiteral("Can't open ") + path);
    QCOMPARE(rig.asked[0].style, 16);
    QCOMPARE(rig.asked[0].title, QStringLiteral("Error"));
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

// Asks `question` while a medium plays. Yes unloads the window; No puts the switch back and
// leaves the caption and the playing medium alone. Nothing is sent to the control either way.
inline void checkExitQuestion(PlayerRig& rig, forms::Form* window, bool fromMenu, int answer,
                              const QString& question) {
    QPointer<forms::Form> alive(window);
    const QString name = window->objectName();
    const QString caption = window->windowTitle();
    auto* exitSwitch = window->findChild<controls::SwitchControl*>(QStringLiteral("Tegosw1"));
    auto* media = window->findChild<controls::MultimediaControl*>(QStringLiteral("Tegomm1"));
    rig.spy->clear();

    rig.answer = answer;
    if (fromMenu)
        window->menuEntry("mnuExit")->trigger();
    else
        QTest::mouseClick(exitSwitch, Qt::LeftButton);

    QCOMPARE(rig.asked.size(), 1);
    QCOMPARE(rig.asked[0].text, question);
    QCOMPARE(rig.asked[0].style, 36);
    QCOMPARE(rig.asked[0].title, QStringLiteral("Exit"));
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

#pragma once

// What the player windows' tests share: message boxes and the Open dialog answered as told, the
// engine on a manual clock, the words written to a window's multimedia control, and checks of
// the stored look.
#include "controls/common_dialog.h"
#include "controls/multimedia_control.h"
#include "controls/transport_button.h"
#include "forms/form.h"
#include "forms/message_box.h"
#include "media/manual_clock_output.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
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

/*
 * Routes every message box through one replaceable presenter. messageBox builds a request owned by
 * the caller's window and passes it to the stored presenter, or to presentMessageBox when none is
 * set. presentMessageBox turns the style bits into a QMessageBox icon and buttons, then maps the
 * pressed button back to an answer number.
 */
#include "message_box.h"

#include <QMessageBox>
#include <QWidget>

#include <utility>

namespace forms {
namespace {

// One presenter for the whole program, empty until setMessagePresenter stores one.
MessagePresenter& currentPresenter() {
    static MessagePresenter presenter;
    return presenter;
}

QMessageBox::Icon iconOf(int style) {
    // Mask 0x70 keeps the icon bits: style 36 (YesNo plus IconQuestion) gives 32, the question
    // icon.
    switch (style & 0x70) {
    case IconCritical:
        return QMessageBox::Critical;
    case IconQuestion:
        return QMessageBox::Question;
    case IconExclamation:
        return QMessageBox::Warning;
    case IconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int presentMessageBox(const MessageRequest& request) {
    QMessageBox box(iconOf(request.style), request.title, request.text, QMessageBox::NoButton,
                    request.parent);
    box.setTextFormat(Qt::PlainText);
    // The low four bits pick the buttons: 36 & 0x0F is 4, YesNo. Any other value shows OK alone.
    if ((request.style & 0x0F) == YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return AnswerYes;
    case QMessageBox::No:
        return AnswerNo;
    case QMessageBox::Ok:
        return AnswerOk;
    // Any other result counts as No for a Yes/No box and as OK otherwise.
    default:
        return (request.style & 0x0F) == YesNo ? AnswerNo : AnswerOk;
    }
}

int messageBox(QWidget* owner, const QString& text, int style, const QString& title) {
    // Not the active window: just after a dialog closes there is none, and the box would
    // float free of the window that asks.
    const MessageRequest request{text, style, title, owner ? owner->window() : nullptr};
    const MessagePresenter& presenter = currentPresenter();
    return presenter ? presenter(request) : presentMessageBox(request);
}

MessagePresenter setMessagePresenter(MessagePresenter presenter) {
    // Hands back the old presenter so a test can put it back. Storing an empty one makes
    // messageBox fall back to presentMessageBox.
    return std::exchange(currentPresenter(), std::move(presenter));
}

} // namespace forms

#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace forms {

// Style numbers: buttons (low bits) plus icon.
enum MessageStyle : int {
    OkOnly = 0,
    YesNo = 4,
    IconCritical = 16,
    IconQuestion = 32,
    IconExclamation = 48,
    IconInformation = 64,
};

// Answer numbers.
enum Answer : int { AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

struct MessageRequest {
    QString text;
    int style = 0;
    QString title;
    QWidget* parent = nullptr; // the window that owns it
};

// Shows the question and returns the answer number. Blocks until answered.
using MessagePresenter = std::function<int(const MessageRequest&)>;

// Shows a modal message box through the current presenter; GUI thread. The box belongs to
// `owner`'s window: centred over it and shown above it, whatever window is active just then.
int messageBox(QWidget* owner, const QString& text, int style, const QString& title);

// Replaces the presenter (tests answer through it); an empty one restores the real one.
// Returns the previous presenter.
MessagePresenter setMessagePresenter(MessagePresenter presenter);

// The real presenter: a QMessageBox with the style's icon and buttons.
int presentMessageBox(const MessageRequest& request);

} // namespace forms

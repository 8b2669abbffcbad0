#include "about_message.h"

#include "forms/message_box.h"

namespace help {
namespace {

// Joined with nothing between. The first nine each begin and end with one blank, so every
// joint among them shows two; they make 279 characters.
constexpr const char* kFragments[] = {
    " It's a ",
    " simple MultiMedia Package. My ",
    " intent was to develope an easy ",
    " straight forward application that ",
    " anyone can use. I think I have ",
    " accomplished that with this program. ",
    " TegoSoft OCX Control Kit was used to ",
    " create the media controls and ",
    " the exit switch of this package. ",
    "TegoSoft OCX Control Kit Copyright (C) TegoSoft. ",
    "Copyright (C) OrvoMedia. All rights reserved.",
};

} // namespace

QString aboutText() {
    QString text;
    for (const char* fragment : kFragments)
        text += QString::fromLatin1(fragment);
    return text;
}

void showAbout(QWidget* owner, const QString& title) {
    forms::messageBox(owner, aboutText(), forms::IconInformation, title);
}

} // namespace help

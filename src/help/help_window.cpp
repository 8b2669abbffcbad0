/*
 * Turns a HelpDefinition into widgets. Each instruction line becomes a text box or a label, placed
 * in twips and painted in its own background colour. The Ok button and, if requested, the idle
 * multimedia strip are added next, and then the tab order is set. textBoxLines lays out the
 * five-line column that the text-box windows share.
 */
#include "help_window.h"

#include "controls/multimedia_control.h"
#include "forms/command_button.h"
#include "forms/label.h"
#include "forms/text_box.h"

#include <QLabel>

namespace help {
namespace {

// The instruction text boxes' shared size and spacing, twips.
constexpr int kBoxWidth = 3495;
constexpr int kBoxHeight = 285;
constexpr int kBoxStep = 240; // less than the height: neighbours overlap

// What the wave, MIDI and AVI help windows say alike after their first two lines.
constexpr const char* kSharedLines[][2] = {
    {"txtHelp3", "3 - Stop the file by Clicking the Black Square."},
    {"txtHelp4", "4 - Beginning of File is <|, to go to Previous file."},
    {"Text1", "5 - End of File or Next File |>, use this wisely."},
};

QWidget* makeTextBox(const InstructionLine& line) {
    auto* box = new forms::TextBox(QString::fromLatin1(line.text));
    QPalette palette = box->palette();
    // Base is the role a line edit paints behind its text, so this gives the box the line's
    // background.
    palette.setColor(QPalette::Base, line.background);
    box->setPalette(palette);
    return box;
}

QWidget* makeLabel(const InstructionLine& line) {
    QLabel* label = forms::label(line.name, line.text);
    label->setAutoFillBackground(true); // opaque in its own colour
    QPalette palette = label->palette();
    // Window is the role painted when autoFillBackground is on, so the label takes the line's
    // colour.
    palette.setColor(QPalette::Window, line.background);
    label->setPalette(palette);
    return label;
}

} // namespace

std::vector<InstructionLine> textBoxLines(int left, int top, const char* first,
                                          const char* second) {
    // The two medium-specific lines come first and the three shared ones follow, so every column
    // has five lines.
    std::vector<InstructionLine> lines{{"txtHelp1", first, {}, kLightGrey},
                                       {"txtHelp2", second, {}, kLightGrey}};
    for (const auto& [name, text] : kSharedLines)
        lines.push_back({name, text, {}, kLightGrey});
    // Each box sits kBoxStep below the last. With top 120, the five tops are 120, 360, 600, 840
    // and 1080.
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i].place = QRect(left, top + int(i) * kBoxStep, kBoxWidth, kBoxHeight);
    return lines;
}

HelpWindow::HelpWindow(const HelpDefinition& definition) : Form(definition.form) {
    QList<QWidget*> boxes;
    QList<QWidget*> labels;
    // Lines are made in definition order, so each list keeps the tab order the definition gives.
    for (const InstructionLine& line : definition.lines) {
        QWidget* made = makeLine(line, definition.lineKind);
        (definition.lineKind == LineKind::TextBox ? boxes : labels) << made;
    }

    auto* ok = place(new forms::CommandButton(QStringLiteral("&Ok")), definition.okPlace.x(),
                     definition.okPlace.y(), 1095, 375);
    ok->setObjectName(QStringLiteral("cmdOk"));
    // Unloading is what ends the modal show started by showHelp.
    connect(ok, &forms::CommandButton::clicked, this, &Form::unload);

    // Labels go last because they take no focus; the strip sits between Ok and them.
    QList<QWidget*> order = boxes;
    order << ok;
    if (definition.idleStrip) {
        auto* strip = place(new controls::MultimediaControl, 0, 3840, 3510, 495);
        strip->setObjectName(QStringLiteral("Tegomm1"));
        order << strip;
    }
    order << labels;
    setTabOrder(order);
}

QWidget* HelpWindow::makeLine(const InstructionLine& line, LineKind kind) {
    QWidget* made = kind == LineKind::TextBox ? makeTextBox(line) : makeLabel(line);
    made->setObjectName(QString::fromLatin1(line.name));
    const QRect& at = line.place;
    return place(made, at.x(), at.y(), at.width(), at.height());
}

} // namespace help

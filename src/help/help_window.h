#pragma once

#include "forms/colours.h"
#include "forms/form.h"

#include <QColor>
#include <QPoint>
#include <QRect>

#include <vector>

namespace help {

// The help windows' background, and the second halves of the CD window's lines.
using forms::kLightGrey;

// One instruction line as stored: a text box, or on frmHCD a label.
struct InstructionLine {
    const char* name;
    const char* text;
    QRect place; // twips
    QColor background;
};

enum class LineKind { TextBox, Label };

// What one help window stores beyond its window-level definition.
struct HelpDefinition {
    forms::FormDefinition form;
    LineKind lineKind;
    std::vector<InstructionLine> lines; // in tab order
    QPoint okPlace;                     // twips
    bool idleStrip;                     // an idle Tegomm1 at the bottom left
};

// The five instruction text boxes of the wave, MIDI and AVI help windows: a column from
// (left, top), twips, whose first two lines name the medium.
std::vector<InstructionLine> textBoxLines(int left, int top, const char* first, const char* second);

// A help window built from its definition: the instruction lines, "&Ok", which unloads it, and
// on some windows an idle multimedia control with no device and nothing bound to it. Nothing
// reads or writes the lines; the window holds no state beyond what the user types.
// Tab order: the text boxes, cmdOk, Tegomm1, then the labels (which take no focus).
// GUI thread only; create the concrete windows through forms::load<T>().
class HelpWindow : public forms::Form {
    Q_OBJECT
public:
    explicit HelpWindow(const HelpDefinition& definition);

private:
    QWidget* makeLine(const InstructionLine& line, LineKind kind);
};

} // namespace help

#include "cd_help_window.h"

namespace help {
namespace {

const QColor kWhite(255, 255, 255);

// The second and third lines are each split over two labels side by side; the halves join
// without an added character.
std::vector<InstructionLine> cdLines() {
    return {
        {"lblLoad", "1- Load the CD.", {3480, 120, 1455, 255}, kWhite},
        {"lblPlay1", "2 - Push the play bu", {3480, 360, 1455, 255}, kWhite},
        {"lblPlay2", "tton to hear the CD.", {4920, 360, 1575, 255}, kLightGrey},
        {"lblStop1", "3 - To Stop the CD", {3480, 720, 1455, 255}, kWhite},
        {"lblStop2", "press the stop button.", {4920, 720, 1695, 255}, kLightGrey},
    };
}

} // namespace

CdHelpWindow::CdHelpWindow()
    : HelpWindow({{kName, QString(31, u' ') + QStringLiteral("CD Player Help"),
                   QRect(900, 1650, 6690, 4605), kLightGrey, nullptr, "discs"},
                  LineKind::Label,
                  cdLines(),
                  {5280, 1680},
                  true}) {}

} // namespace help

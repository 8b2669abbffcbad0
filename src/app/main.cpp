#include "app/start_up.h"
#include "app/termination.h"
#include "forms/registry.h"
#include "forms/stored_assets.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    application.setWindowIcon(forms::storedIcon(QStringLiteral("figure")));
    // Lets the desktop match the windows to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("kavnor3"));
    app::endProgramOnTerminationSignals();
    app::startUp();
    const int result = application.exec();
    forms::destroyAll();
    return result;
}

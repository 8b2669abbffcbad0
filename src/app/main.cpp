#include "app/start_up.h"
#include "app/termination.h"
#include "forms/registry.h"
#include "forms/stored_assets.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    application.setWindowIcon(forms::storedIcon(QStringLiteral("figure")));
    app::endProgramOnTerminationSignals();
    app::startUp();
    const int result = application.exec();
    forms::destroyAll();
    return result;
}

#pragma once

#include <QApplication>
#include <QTimer>

namespace apptest {

// Runs the application's loop until the program ends; -1 when it does not within 5 s.
inline int runUntilEnded() {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(-1); });
    guard.start(5000);
    return QApplication::exec();
}

} // namespace apptest

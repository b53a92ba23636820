#pragma once

#include "Resources.h"

#include <QApplication>
#include <QStyleFactory>

// The interface benchmarks' application: offscreen unless the environment
// names a platform, the Fusion style as in the tests, and the program's
// resources. Made once, on first use.
inline void ensureWidgetApplication()
{
    static QApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "panelora-bench";
        static char* argv[] = {name, nullptr};
        auto* app = new QApplication(argc, argv);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        initializeResources();
        return app;
    }();
    (void)application;
}

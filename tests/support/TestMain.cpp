#include "platform/BoxLock.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

// Every test runs inside a QApplication so that windows, queued calls and timers work. Without
// a platform of their own, windows open offscreen on one screen of the operator's size.
int main(int argc, char **argv)
{
    QTemporaryFile screens(QDir::tempPath() + QStringLiteral("/varnel-test-screen-XXXXXX.json"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        QByteArray platform = "offscreen";
        if (screens.open()) {
            screens.write(R"({"screens": [{"name": "Operator", "x": 0, "y": 0, "width": 1280, "height": 800,)"
                          R"( "logicalDpi": 96, "logicalBaseDpi": 96}]})");
            screens.flush();
            platform += ":configfile=" + QFile::encodeName(screens.fileName());
        }
        qputenv("QT_QPA_PLATFORM", platform);
    }
    // The main window takes its single-instance lock in the runtime folder and the box's lock in
    // the machine's lock folder: test programs running side by side each get both of their own.
    QTemporaryDir runtime;
    if (runtime.isValid()) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        qputenv(BoxLock::kFolderVariable, QFile::encodeName(runtime.path()));
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

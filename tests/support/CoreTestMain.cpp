#include <QCoreApplication>

#include <gtest/gtest.h>

// Core tests run inside a QCoreApplication, so that queued calls and timers work without any
// window system.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#pragma once

#include "tests/nand/FakeBox.h"
#include "tests/nand/RecordingView.h"

#include "link/Exchange.h"
#include "link/LinkDriver.h"
#include "link/MessageLog.h"
#include "nand/NandJob.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A fake box bound through the real driver binding, a log file and a recording view.
class NandFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakebox::reset();
        ASSERT_TRUE(driver.bind(dir.path(), QStringLiteral(FAKE_BOX_PATH)));
        ASSERT_TRUE(log.open(dir.filePath("Varnel Log.txt")));
    }

    QByteArray logText()
    {
        log.flush();
        QFile f(dir.filePath("Varnel Log.txt"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    NandJob job(NandInputs inputs = {}) { return NandJob{exchange, state, view, inputs, {}}; }

    fakebox::Box &box() { return fakebox::box(); }

    QTemporaryDir dir;
    LinkDriver driver;
    MessageLog log;
    Exchange exchange{driver, log};
    NandState state;
    RecordingView view;
};

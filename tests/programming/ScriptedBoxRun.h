/*
 * Gives each test a RunContext over the scripted driver library. The library is loaded twice: once
 * as the link driver, and once as a QLibrary whose exported functions the test calls directly to
 * reset the box, queue or fix its replies, and read back what was sent. SetUp must bind, load and
 * reset before the context is built, so each test starts from a cleared script and a fresh log in
 * its own temporary folder. asOperation runs work the way a window does; sent and logText read the
 * outcome afterwards.
 */
#pragma once

#include "tests/programming/RecordingDisplay.h"
#include "platform/WorkerThread.h"
#include "programming/RunContext.h"
#include "tests/support/ScriptedPrompter.h"

#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>

// A run over the scripted driver library, with its log, prompter and display recorded.
class ScriptedBoxRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(driver.bind(dir.path(), SCRIPTED_BOX_PATH));
        box.setFileName(SCRIPTED_BOX_PATH);
        ASSERT_TRUE(box.load());
        // Clears whatever the library's script and record hold before this test's run begins.
        call<void (*)()>("ScriptedBoxReset")();
        log.open(dir.filePath("run Log.txt"));
        run = std::make_unique<RunContext>(driver, log, prompter, "Varnel", display, tally, records);
        // The scripted box's standing answer to Get Device Name & Version.
        run->box = ConfirmedBox{{0x0000, 0x0000}, QString()};
        run->beginRun();
        run->exchange.open();
    }

    // Runs `work` as a window runs an operation: on a worker that keeps the gate's ticket.
    void asOperation(const std::function<void()> &work)
    {
        OperationGate::Ticket ticket = gate.tryEnter();
        // A ticket that tests false means the gate was already taken, and the test stops here
        // rather than run the work outside the gate.
        ASSERT_TRUE(ticket);
        GuiBridge bridge;
        WorkerThread worker(bridge);
        worker.start(std::move(ticket), [&](std::stop_token) { work(); });
        // join waits for the work to end, so anything `work` captured by reference is still alive
        // while it runs.
        worker.join();
    }

    template <class Fn>
    Fn call(const char *name)
    {
        return reinterpret_cast<Fn>(box.resolve(name));
    }
    void reply(std::initializer_list<uint8_t> bytes)
    {
        const std::vector<uint8_t> v(bytes);
        call<void (*)(const uint8_t *, int)>("ScriptedBoxQueue")(v.data(), int(v.size()));
    }
    // Every socket answers Verify End with `checksum`.
    void verifyEndAnswers(uint32_t checksum)
    {
        // The reply is the A7, 28 header, then kSocketSlots checksums of four bytes each, low byte
        // first: 0x1234ABCD goes out as CD AB 34 12.
        std::vector<uint8_t> v{0xA7, 28};
        for (int s = 0; s < kSocketSlots; ++s)
            for (int k = 0; k < 4; ++k)
                v.push_back(uint8_t(checksum >> (8 * k)));
        call<void (*)(const uint8_t *, int)>("ScriptedBoxAnswer")(v.data(), int(v.size()));
    }
    std::vector<QByteArray> sent()
    {
        std::vector<QByteArray> out;
        const int n = call<int (*)()>("ScriptedBoxSentCount")();
        for (int i = 0; i < n; ++i) {
            uint8_t bytes[64];
            // Each request is copied into a 64-byte buffer, and size is the byte count the library
            // reports for it.
            const int size = call<int (*)(int, uint8_t *)>("ScriptedBoxSent")(i, bytes);
            out.emplace_back(reinterpret_cast<const char *>(bytes), size);
        }
        return out;
    }
    QByteArray logText()
    {
        // Flushes first so the file holds everything logged so far.
        log.flush();
        QFile f(dir.filePath("run Log.txt"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    QTemporaryDir dir;
    LinkDriver driver;
    QLibrary box;
    MessageLog log;
    ScriptedPrompter prompter;
    RecordingDisplay display;
    ResultTally tally;
    RecordKeeper records{dir.filePath("records")};
    OperationGate gate;
    std::unique_ptr<RunContext> run;
};

/*
 * Runs one UrlFetch per case against a loopback HTTP server, each with a 300 ms time limit and a
 * 1024-byte size limit, and checks the result, the body and whether an error text is given.
 */
#include "update/FetchWait.h"
#include "tests/update/LoopbackHttpServer.h"
#include "update/UrlFetch.h"

#include <gtest/gtest.h>

// What a fetch gives for each kind of answer, bounded in time and in size.
TEST(UrlFetch, AnswersFailuresTimeOutsAndOversizedBodies)
{
    struct Case {
        const char *path;
        bool silent;
        UrlFetch::Result result;
        QByteArray data;
    };
    LoopbackHttpServer server;
    server.bodies["/update.xml"] = "<update/>";
    // 2048 bytes is twice the 1024-byte limit passed to start, so this body must end in TooLarge
    // and give no data.
    server.bodies["/huge.xml"] = QByteArray(2048, ' ');
    const Case cases[] = {
        {"/update.xml", false, UrlFetch::Result::Ok, "<update/>"},
        {"/missing.xml", false, UrlFetch::Result::Failed, {}},
        {"/huge.xml", false, UrlFetch::Result::TooLarge, {}},
        {"/update.xml", true, UrlFetch::Result::TimedOut, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // A silent server gets the same path that answers Ok otherwise, so TimedOut can only come
        // from the 300 ms limit.
        server.silent = c.silent;
        // A new fetch for each case, so no result or data carries over from the one before.
        UrlFetch fetch;
        fetch.start(server.url(c.path), std::chrono::milliseconds(300), 1024);
        EventLoopWait().waitFor(fetch);
        EXPECT_EQ(fetch.result(), c.result);
        EXPECT_EQ(fetch.data(), c.data);
        // The error text must be empty exactly when the result is Ok, and given for every other
        // result.
        EXPECT_EQ(fetch.errorText().isEmpty(), c.result == UrlFetch::Result::Ok);
    }
}

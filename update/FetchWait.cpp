/*
 * Blocks in a nested event loop until the fetch reports finished, returning at once if already
 * done.
 */
#include "update/FetchWait.h"

#include "update/UrlFetch.h"

#include <QEventLoop>

void EventLoopWait::waitFor(UrlFetch &fetch)
{
    if (fetch.isFinished())
        return;
    QEventLoop loop;
    QObject::connect(&fetch, &UrlFetch::finished, &loop, &QEventLoop::quit);
    loop.exec();
}

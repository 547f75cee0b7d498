/*
 * A local event loop runs until the worker queues quit on it; the jthread is joined when it leaves
 * scope.
 */
#include "platform/WorkAside.h"

#include <QEventLoop>

#include <thread>

void workAside(const std::function<void()> &work)
{
    QEventLoop loop;
    std::jthread worker([&] {
        work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

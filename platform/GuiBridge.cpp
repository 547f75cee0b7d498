#include "platform/GuiBridge.h"

#include <QThread>

#include <memory>

GuiBridge::GuiBridge(QObject *parent) : QObject(parent) {}

bool GuiBridge::onGuiThread() const
{
    return QThread::currentThread() == thread();
}

void GuiBridge::reset()
{
    std::lock_guard lock(mutex_);
    stopped_ = false;
    ++generation_;
    shown_.clear();
}

void GuiBridge::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        ++generation_;
    }
    done_.notify_all();
}

bool GuiBridge::isStopped() const
{
    std::lock_guard lock(mutex_);
    return stopped_;
}

void GuiBridge::post(std::function<void()> update)
{
    quint64 generation;
    {
        std::lock_guard lock(mutex_);
        if (stopped_)
            return;
        generation = generation_;
    }
    if (onGuiThread()) {
        update();
        return;
    }
    // Dropped with the bridge if it is gone; dropped after a stop by the generation check.
    QMetaObject::invokeMethod(
        this,
        [this, generation, update = std::move(update)] {
            {
                std::lock_guard lock(mutex_);
                if (stopped_ || generation != generation_)
                    return;
            }
            update();
        },
        Qt::QueuedConnection);
}

void GuiBridge::postValue(int key, qint64 value, std::function<void(qint64)> show)
{
    {
        std::lock_guard lock(mutex_);
        auto it = shown_.find(key);
        if (it != shown_.end() && it->second == value)
            return;
        shown_[key] = value;
    }
    post([show = std::move(show), value] { show(value); });
}

void GuiBridge::forgetValue(int key)
{
    std::lock_guard lock(mutex_);
    shown_.erase(key);
}

void GuiBridge::runAndWait(std::function<void()> action)
{
    if (onGuiThread()) {
        if (!isStopped())
            action();
        return;
    }
    auto finished = std::make_shared<bool>(false);
    quint64 generation;
    {
        std::lock_guard lock(mutex_);
        if (stopped_)
            return;
        generation = generation_;
    }
    QMetaObject::invokeMethod(
        this,
        [this, generation, finished, action = std::move(action)] {
            {
                std::lock_guard lock(mutex_);
                if (stopped_ || generation != generation_)
                    return;
            }
            action();
            {
                std::lock_guard lock(mutex_);
                *finished = true;
            }
            done_.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return *finished || stopped_ || generation != generation_; });
}

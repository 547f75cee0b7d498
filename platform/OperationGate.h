#pragma once

#include "platform/BoxLock.h"

#include <atomic>
#include <functional>
#include <utility>

// Admits one device operation at a time and refuses a second, whatever the buttons show.
// Entering gives a ticket, which the work keeps; the gate opens again when the ticket is dropped,
// on every path the work can take.
class OperationGate {
public:
    class Ticket {
    public:
        Ticket() = default;
        Ticket(Ticket &&other) noexcept
            : gate_(std::exchange(other.gate_, nullptr)), withoutBox_(std::exchange(other.withoutBox_, false))
        {
        }
        Ticket &operator=(Ticket &&other) noexcept
        {
            if (this != &other) {
                open();
                gate_ = std::exchange(other.gate_, nullptr);
                withoutBox_ = std::exchange(other.withoutBox_, false);
            }
            return *this;
        }
        Ticket(const Ticket &) = delete;
        Ticket &operator=(const Ticket &) = delete;
        ~Ticket() { open(); }

        // False for the empty ticket of a refused entry.
        explicit operator bool() const { return gate_ != nullptr; }

    private:
        friend class OperationGate;
        explicit Ticket(OperationGate *gate) : gate_(gate) {}
        void open()
        {
            if (gate_)
                gate_->leave(!withoutBox_);
            gate_ = nullptr;
        }

        OperationGate *gate_ = nullptr;
        bool withoutBox_ = false;
    };

    // From now on an operation also holds `lock`, so that no other program uses the box meanwhile;
    // when another program holds it, the entry is refused and `refused` told who holds it.
    void shareBox(BoxLock *lock, std::function<void(const QString &)> refused)
    {
        boxLock_ = lock;
        refused_ = std::move(refused);
    }

    // An empty ticket when another operation holds the gate, or another program the box.
    [[nodiscard]] Ticket tryEnter()
    {
        if (busy_.exchange(true))
            return Ticket();
        if (boxLock_ && !boxLock_->tryAcquire()) {
            busy_ = false;
            if (refused_)
                refused_(boxLock_->refusal());
            return Ticket();
        }
        return Ticket(this);
    }
    // For work that keeps operations out but uses no box (the update check): another program's
    // hold on the box doesn't refuse it.
    [[nodiscard]] Ticket tryEnterWithoutBox()
    {
        if (busy_.exchange(true))
            return Ticket();
        Ticket ticket(this);
        ticket.withoutBox_ = true;
        return ticket;
    }
    bool isBusy() const { return busy_; }

private:
    void leave(bool heldBox)
    {
        if (boxLock_ && heldBox)
            boxLock_->release();
        busy_ = false;
    }

    std::atomic<bool> busy_{false};
    BoxLock *boxLock_ = nullptr;
    std::function<void(const QString &)> refused_;
};

#pragma once

#include <atomic>
#include <utility>

// Admits one device operation at a time and refuses a second, whatever the buttons show.
// Entering gives a ticket, which the work keeps; the gate opens again when the ticket is dropped,
// on every path the work can take.
class OperationGate {
public:
    class Ticket {
    public:
        Ticket() = default;
        Ticket(Ticket &&other) noexcept : gate_(std::exchange(other.gate_, nullptr)) {}
        Ticket &operator=(Ticket &&other) noexcept
        {
            if (this != &other) {
                open();
                gate_ = std::exchange(other.gate_, nullptr);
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
                gate_->busy_ = false;
            gate_ = nullptr;
        }

        OperationGate *gate_ = nullptr;
    };

    // An empty ticket when another operation holds the gate.
    [[nodiscard]] Ticket tryEnter() { return busy_.exchange(true) ? Ticket() : Ticket(this); }
    bool isBusy() const { return busy_; }

private:
    std::atomic<bool> busy_{false};
};

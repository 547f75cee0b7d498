/*
 * Runs shipping passes on one background thread. ship() raises a count of passes asked for. The
 * thread wakes and runs a pass outside the lock, then stores in done the count that pass covered,
 * so asks made during a pass fold into one more pass. A failed pass is retried after a doubling
 * wait from 5 s up to 5 min, and each kind of problem is told once. State is shared by the object
 * and the thread, so a thread detached at closing still has it.
 */
#include "records/RecordShipper.h"

#include "records/LineShipping.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>

using namespace std::chrono_literals;

namespace {
constexpr auto kFirstRetry = 5s;
constexpr auto kLastRetry = 5min;
// A closing program waits this long for a pass that is under way, then leaves it.
constexpr auto kClosingGrace = 2s;
} // namespace

struct RecordShipper::State {
    State(QString folder, LineSetup setup, Tell tell)
        : folder(std::move(folder)), setup(std::move(setup)), tell(std::move(tell))
    {
    }

    QString folder;
    LineSetup setup;
    Tell tell;

    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    bool ended = false;
    quint64 asked = 0; // passes asked for
    quint64 done = 0;  // of those, tried
    std::stop_source stop;
    // Kinds of problem already told; a kind is never told twice in one shipper's life.
    std::set<LineProblem::Kind> told;

    // The shipping thread's alone.
    std::unique_ptr<LineDatabase> database;

    std::optional<LineProblem> pass()
    {
        // The connection is kept between passes and dropped after a failed shipping, so the next
        // pass connects anew.
        if (!database) {
            auto connected = LineDatabase::connectToShip(setup.database);
            if (auto *problem = std::get_if<LineProblem>(&connected))
                return *problem;
            database = std::move(std::get<std::unique_ptr<LineDatabase>>(connected));
        }
        // The stop token lets the destructor end shipRecords between batches or days.
        auto shipped = shipRecords(*database, folder, setup, ShipScope::Waiting, stop.get_token());
        if (auto *problem = std::get_if<LineProblem>(&shipped)) {
            database.reset();
            return *problem;
        }
        return std::nullopt;
    }

    // Called with the lock held, so the shipper can't go while it tells.
    void tellOnce(const LineProblem &problem)
    {
        if (!stopping && told.insert(problem.kind).second)
            tell({problem.kind, shippingProblemText(problem, setup.database)});
    }

    void run()
    {
        auto wait = kFirstRetry;
        constexpr auto kNever = std::chrono::steady_clock::time_point::max();
        auto retry = kNever;
        std::unique_lock lock(mutex);
        while (!stopping) {
            // Wakes on stopping or a new ask; with a retry time set, also when that time comes.
            const auto due = [&] { return stopping || asked != done; };
            if (retry == kNever)
                changed.wait(lock, due);
            else
                changed.wait_until(lock, retry, due);
            if (stopping)
                break;
            // A wake with no new ask before the retry time is spurious, so the thread waits again.
            if (asked == done && std::chrono::steady_clock::now() < retry)
                continue;
            // Asks that arrive during the pass leave asked above done, which causes another pass.
            const quint64 passFor = asked;
            lock.unlock();
            const auto problem = pass();
            lock.lock();
            done = passFor;
            retry = kNever;
            if (problem) {
                tellOnce(*problem);
                // A setting that can't work stays so until the program starts again.
                if (problem->kind != LineProblem::Kind::Setting) {
                    retry = std::chrono::steady_clock::now() + wait;
                    // Waits run 5, 10, 20, 40, 80, 160 s, then stay at 300 s.
                    wait = std::min<std::chrono::seconds>(wait * 2, kLastRetry);
                }
            } else {
                wait = kFirstRetry;
            }
            // Wakes settle, which waits for done to reach its ask, and the destructor.
            changed.notify_all();
        }
        ended = true;
        changed.notify_all();
    }
};

RecordShipper::RecordShipper(QString folder, LineSetup setup, Tell tell)
    : state_(std::make_shared<State>(std::move(folder), std::move(setup), std::move(tell)))
{
    // The thread keeps the state: a pass it leaves behind at closing ends on its own.
    thread_ = std::thread([state = state_] { state->run(); });
}

RecordShipper::~RecordShipper()
{
    {
        std::unique_lock lock(state_->mutex);
        state_->stopping = true;
        state_->stop.request_stop();
        state_->changed.notify_all();
        // A pass may be in progress, so the thread gets up to kClosingGrace to see stopping and
        // end run.
        state_->changed.wait_for(lock, kClosingGrace, [this] { return state_->ended; });
        if (!state_->ended) {
            // The detached thread holds its own shared pointer to the state, so the state outlives
            // this object.
            thread_.detach();
            return;
        }
    }
    thread_.join();
}

void RecordShipper::ship()
{
    const std::lock_guard lock(state_->mutex);
    ++state_->asked;
    state_->changed.notify_all();
}

bool RecordShipper::settle(std::chrono::milliseconds grace)
{
    std::unique_lock lock(state_->mutex);
    const quint64 asked = state_->asked;
    // Only passes asked for by this call count. With no ask outstanding, it returns true at once,
    // and it is also true once the thread has ended.
    return state_->changed.wait_for(lock, grace, [&] { return state_->done >= asked || state_->ended; });
}

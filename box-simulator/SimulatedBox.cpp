#include "box-simulator/SimulatedBox.h"

#include "box-simulator/StateStore.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
// What a box left behind before it was opened: an acknowledgement nobody read.
constexpr uint8_t kStaleReply[] = {0xA8, 0x07, 0, 0, 0, 0, 0, 0, 0};
} // namespace

SimulatedBox::~SimulatedBox()
{
    // A real box keeps what it was given even when the program never closed it.
    if (stateLoaded_)
        saveBoxState(stateFolder_, state_);
}

void SimulatedBox::takeScenario(const std::shared_ptr<const Scenario> &scenario)
{
    if (scenario == scenario_)
        return;
    scenario_ = scenario;
    cachedDevice_ = nullptr;
    cachedNumber_ = 0xFFFF;
    // A changed scenario is how an unplugged box is plugged in again.
    unplugged_ = false;
}

void SimulatedBox::takeStateFolder(const QString &folder)
{
    if (stateLoaded_ && folder == stateFolder_)
        return;
    if (stateLoaded_)
        save();
    stateFolder_ = folder;
    state_ = loadBoxState(folder, *scenario_);
    stateLoaded_ = true;
}

int SimulatedBox::open(int selector, const BoxSite &site)
{
    open_ = false;
    trace_.start(site.tracePath);
    takeScenario(site.scenario);
    takeStateFolder(site.stateFolder);
    replies_.clear();
    faults_.reset(scenario_->faults);
    management_.reset();
    target_.reset();
    nand_.reset();
    const int result = !unplugged_ && selector == kSelector ? 1 : 0;
    if (result) {
        open_ = true;
        if (scenario_->faults.staleReplyAtOpen) {
            Reply &stale = replies_.push();
            std::copy(std::begin(kStaleReply), std::end(kStaleReply), stale.bytes);
            stale.size = int(sizeof kStaleReply);
        }
    }
    trace_.open(selector, result);
    if (!open_)
        trace_.stop();
    return result;
}

int SimulatedBox::write(const unsigned char *buffer, int count, unsigned int *transferred)
{
    if (transferred)
        *transferred = 0;
    if (faults_.unplugDue())
        unplugged_ = true;
    if (unplugged_ || !buffer || count < 2 || count > Reply::kCapacity || faults_.writeFails()) {
        trace_.none("TX");
        return 0;
    }
    if (transferred)
        *transferred = unsigned(count);
    if (trace_.active())
        trace_.bytes("TX", buffer, count);
    faults_.countExchange();
    const Request request{buffer, count};
    answer(request, replies_.push());
    return 1;
}

int SimulatedBox::read(unsigned char *buffer, int capacity, unsigned int *transferred, unsigned int timeoutMs)
{
    if (transferred)
        *transferred = 0;
    if (unplugged_ || !buffer || capacity <= 0) {
        trace_.none("RX");
        return 0;
    }
    if (replies_.empty() || faults_.readFails()) {
        if (!replies_.empty())
            replies_.pop(); // the lost reply never arrives
        waitTimeout(timeoutMs);
        trace_.none("RX");
        return 0;
    }
    latency();
    const Reply &reply = replies_.front();
    // Never past the caller's buffer, whatever the reply holds.
    const int size = std::min(reply.size, capacity);
    std::copy_n(reply.bytes, size, buffer);
    replies_.pop();
    if (transferred)
        *transferred = unsigned(size);
    if (trace_.active())
        trace_.bytes("RX", buffer, size);
    return 1;
}

void SimulatedBox::close()
{
    trace_.close();
    release();
}

void SimulatedBox::release()
{
    trace_.stop();
    replies_.clear();
    open_ = false;
    save();
}

void SimulatedBox::answer(const Request &request, Reply &reply)
{
    // A scripted reply is the whole answer: the box does nothing with the request, and the
    // bytes go out exactly as written.
    if (faults_.takeScriptedReply(request.opcode(), reply))
        return;
    // The length byte must agree with what arrived, or the box can't trust the payload.
    if (request.bytes[1] != request.payloadLength())
        return reply.refuse(request.opcode());
    BoxContext box{state_, *scenario_, faults_};
    if (BoxManagement::handles(request.opcode())) {
        management_.handle(request, reply, box);
    } else if (const DeviceEntry *device = runningDevice()) {
        if (device->family == DeviceFamily::Target)
            target_.handle(request, reply, box, *device);
        else
            nand_.handle(request, reply, box);
    } else {
        // An erased or half-loaded box runs no family's firmware.
        reply.refuse(request.opcode());
    }
    faults_.shortenReply(request.opcode(), reply);
    if (box.saveDue)
        save();
}

const DeviceEntry *SimulatedBox::runningDevice()
{
    const uint16_t number = state_.deviceNumber();
    if (!cachedDevice_ || number != cachedNumber_) {
        cachedNumber_ = number;
        cachedDevice_ = state_.firmwareValid ? findDevice(scenario_->devices, number) : nullptr;
        // A newly loaded firmware starts with none of the old one's sequences under way.
        target_.reset();
        nand_.reset();
    }
    return cachedDevice_;
}

void SimulatedBox::save()
{
    if (stateLoaded_ && state_.anyDirty() && !saveBoxState(stateFolder_, state_))
        qWarning("Quellink simulator: can't write the box state into %s", qPrintable(stateFolder_));
}

void SimulatedBox::waitTimeout(unsigned int timeoutMs) const
{
    if (scenario_->realTimeouts)
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
}

void SimulatedBox::latency() const
{
    if (scenario_->latencyUs > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(scenario_->latencyUs));
}

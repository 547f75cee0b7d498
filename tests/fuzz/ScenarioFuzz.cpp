// The simulator's scenario reader: any text gives a scenario whose numbers are in their
// ranges and whose box serials can't name a place outside the state folder; text that is not a
// JSON object gives the built-in box and says why.
#include "box-simulator/Scenario.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const ScenarioLoad load = parseScenario(text);
    const Scenario &s = load.scenario;
    if (!load.error.isEmpty()) {
        const Scenario builtIn;
        FUZZ_CHECK(s.latencyUs == builtIn.latencyUs && s.firmware.device == builtIn.firmware.device
                   && s.firmware.size == builtIn.firmware.size && s.nand.blockSize == builtIn.nand.blockSize
                   && s.devices.size() == builtIn.devices.size() && s.faults.failWrite == 0 && s.boxes.isEmpty());
    }
    FUZZ_CHECK(s.nand.blockSize <= 16u * 1024 * 1024);
    for (const SocketFault &fault : s.faults.socketFaults)
        FUZZ_CHECK(fault.socket >= 0 && fault.socket < kSocketCount);
    for (const ShortReplyFault &fault : s.faults.shortReplies)
        FUZZ_CHECK(fault.size >= 1 && fault.size <= 64);
    for (const QString &serial : s.boxes)
        FUZZ_CHECK(!serial.isEmpty() && serial.toUtf8().size() <= 63 && !serial.startsWith('.') && !serial.contains('/')
                   && !serial.contains('\\') && !serial.contains(QChar(0)));
    return 0;
}

#pragma once

#include "records/RunRecord.h"

// A typical record: an Auto run of one file over all seven sockets, every chip good.
inline RunRecord sevenSocketRun(const QDateTime &start)
{
    RunRecord record;
    record.start = start;
    record.end = start.addSecs(12);
    record.varnelVersion = QStringLiteral("1.0");
    record.login = QStringLiteral("operator");
    record.operation = QStringLiteral("Auto");
    record.image = RunRecord::Device{6, QStringLiteral("ORIOLE-512K"), QStringLiteral("1.02")};
    record.box = record.image;
    record.files = {{QStringLiteral("/line/firmware/main.bin"), 393216, 0, 0x1234ABCD}};
    record.sockets.fill({true, 0x4F, RunRecord::Result::Good, {}, {}, 0x1234ABCD}, 7);
    record.bytes = 393216;
    return record;
}

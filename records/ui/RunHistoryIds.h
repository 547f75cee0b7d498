/*
 * Fixed numeric ids for the run history window and each of its controls.
 */
#pragma once

enum class RunHistoryId {
    Dialog = 160,
    Day = 1100,
    Result = 1101,
    Socket = 1102,
    Rows = 1103,
    ExportCsv = 1104,
    Status = 1105,
    Job = 1106,
    Source = 1107,
    Station = 1108,
};

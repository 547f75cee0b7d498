#pragma once

enum class DownWindowId {
    Dialog = 135,
    TotalProgress = 1008,
    List = 1010,
    LoadFiles = 1011,
    RemoveFiles = 1012,
    Auto = 1013,
    // Socket lines 1015 to 1021: MASTER, then PACK-1 to PACK-6.
    Master = 1015,
    Pack1 = 1016,
    Pack2 = 1017,
    Pack3 = 1018,
    Pack4 = 1019,
    Pack5 = 1020,
    Pack6 = 1021,
    StepLine = 1022,
    RemoveAll = 1028,
    BlankCheck = 1029,
    Program = 1030,
    Verify = 1031,
    EraseAll = 1032,
    TotalCaption = 1033,
    SuccessCaption = 1034,
    FailCaption = 1035,
    Total = 1036,
    Success = 1037,
    Fail = 1038,
    Reset = 1040,
    AutoOptionSet = 1041,
    ReadMaster = 1042,
    CheckSum = 1096,
    // Socket yield lines 1100 to 1106, under the socket lines in the same order.
    MasterYield = 1100,
    RunHistory = 1107,
    SaveAsJob = 1108,
};

// The status line of socket 0 (MASTER) to 6 (PACK-6).
constexpr DownWindowId socketLineId(int socket)
{
    return DownWindowId(int(DownWindowId::Master) + socket);
}

// The yield line of socket 0 (MASTER) to 6 (PACK-6).
constexpr DownWindowId socketYieldId(int socket)
{
    return DownWindowId(int(DownWindowId::MasterYield) + socket);
}

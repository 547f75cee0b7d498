#pragma once

enum class VarnelDlgId {
    // The system menu's About item, reached by F12.
    About = 16,
    Dialog = 102,
    Run = 1003,
    DeviceSelection = 1005,
    FirstLine = 1006,
    SecondLine = 1007,
    LoadingProgress = 1008,
    LoadedBytes = 1009,
    CompanionLaunch = 32775,
    AboutVarnel = 32777,
    UpdateCheck = 32778,
    CurrentDeviceInformation = 32779,
    AllDeviceInformation = 32781,
    OpenJob = 32782,
};

/*
 * Fixed numeric identifiers for the read-master dialog and each of its controls.
 */
#pragma once

enum class ReadMasterDlgId {
    Dialog = 153,
    ReadStartAddress = 1044,
    ReadLength = 1045,
    ReadRun = 1046,
    Clear = 1047,
    SaveAs = 1048,
    ReadProgress = 1050,
    SavedFile = 1051,
    ReadProgressGroup = 1052,
    CompareOpen = 1053,
    CompareFile = 1054,
    CompareRun = 1056,
    ReadData = 1057,
    CompareData = 1058,
    CopySelection = 32788,
};

/*
 * Fixed ids that withId gives the read view's dialog and controls.
 */
#pragma once

enum class ReadNdFlashId {
    Dialog = 157,
    HexDump = 1057,
    SaveAs = 1093,
    SavedFile = 1094,
    CopySelection = 32788,
};

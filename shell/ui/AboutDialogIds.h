/*
 * Numeric ids for the About box, its OK button and version labels.
 */
#pragma once

enum class AboutDialogId {
    Ok = 1,
    Dialog = 100,
    ProductVersion = 1001,
    BuildNo = 1002,
};

/*
 * Control ids of the About box: its OK button and the dialog.
 */
#pragma once

enum class TallwickAboutDialogId {
    Ok = 1,
    Dialog = 100,
};

/*
 * Fixed numeric ids for the bad block list dialog and its list, given to withId and controlName.
 */
#pragma once

enum class BadBlkListId {
    Dialog = 156,
    List = 1057,
};

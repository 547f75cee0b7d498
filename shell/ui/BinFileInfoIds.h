/*
 * Numeric ids for the All Device Information dialog and its list.
 */
#pragma once

enum class BinFileInfoId {
    Dialog = 151,
    List = 1027,
};

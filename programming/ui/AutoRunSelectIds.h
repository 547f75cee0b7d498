/*
 * Numeric control ids for the Auto Run Select dialog's widgets.
 */
#pragma once

enum class AutoRunSelectId {
    Ok = 1,
    Dialog = 152,
    BlankCheck = 1039,
    Program = 1040,
    Verify = 1041,
    Erase = 1042,
    EraseAll = 1059,
};

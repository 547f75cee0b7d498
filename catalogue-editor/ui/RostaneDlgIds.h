/*
 * Numeric ids for the catalogue editor's dialog and its controls, attached to the widgets with
 * withId.
 */
#pragma once

enum class RostaneDlgId {
    Dialog = 102,
    Load = 1000,
    Register = 1001,
    List = 1002,
};

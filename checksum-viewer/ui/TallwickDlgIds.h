#pragma once

enum class TallwickDlgId {
    // The system menu's About item.
    About = 16,
    Dialog = 102,
    List = 1000,
    LoadFiles = 1001,
    RemoveFiles = 1002,
    RemoveAll = 1004,
};

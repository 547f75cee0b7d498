#pragma once

// What a device operation's progress counts now, for a display that names it beside its bar.
enum class WorkPhase { Erase, Program, Verify, Read, Load };

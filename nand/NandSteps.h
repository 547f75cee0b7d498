#pragma once

#include "nand/NandJob.h"

// Read steps shared by Refresh and Erase All: each stores what it read and shows it.
ExchangeResult readNandInfoInto(NandJob &job, NandCommands &nand);
ExchangeResult readBadBlockCountInto(NandJob &job, NandCommands &nand);
ExchangeResult readFatStartBlockInto(NandJob &job, NandCommands &nand);

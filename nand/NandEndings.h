#pragma once

#include "nand/NandJob.h"

// The four ways a NAND operation ends: report the code, close the box, show the result
// where there is one and hand the controls back.
void endInfoOperation(NandJob &job, ExchangeResult code);
void endWriteOperation(NandJob &job, ExchangeResult code);
void endBlockRead(NandJob &job, ExchangeResult code);
void endBadBlockRead(NandJob &job, ExchangeResult code);

// Opens the box for an operation; on failure shows and logs why.
bool openNandBox(NandJob &job, const QString &caption = QString());

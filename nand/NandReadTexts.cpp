/*
 * Builds the bad block list text with CRLF line ends. An empty list gives only the count line and
 * a blank line.
 */
#include "nand/NandReadTexts.h"

QString badBlockListText(int32_t count, const std::vector<int32_t> &blocks)
{
    QString text = QString::asprintf("Bad Block Count => %d\r\n\r\n", count);
    for (const int32_t block : blocks)
        text += QString::asprintf("%d\r\n", block);
    return text;
}

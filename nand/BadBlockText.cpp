/*
 * Turns bad block numbers into log and display text: blockListText joins neighbouring numbers into
 * runs, logSkippedBadBlocks writes that full list as one log line, and logBadBlock logs a single
 * block.
 */
#include "nand/BadBlockText.h"

#include <QStringList>

QString blockListText(const std::vector<int32_t> &blocks, int maxRuns)
{
    QStringList runs;
    size_t i = 0;
    // The run cap applies only when maxRuns is above 0. For {5, 7, 8, 9, 1021} the text is "5,
    // 7-9, 1021"; with maxRuns 2 it is "5, 7-9 and 1 more".
    while (i < blocks.size() && (maxRuns <= 0 || runs.size() < maxRuns)) {
        size_t end = i;
        // The comparison is done in 64 bits so that adding 1 to INT32_MAX cannot overflow.
        while (end + 1 < blocks.size() && int64_t(blocks[end + 1]) == int64_t(blocks[end]) + 1)
            ++end;
        runs << (end == i ? QString::number(blocks[i]) : QStringLiteral("%1-%2").arg(blocks[i]).arg(blocks[end]));
        i = end + 1;
    }
    QString text = runs.join(QStringLiteral(", "));
    // Blocks are left over only when the run cap ended the loop early.
    if (i < blocks.size())
        text += QStringLiteral(" and %1 more").arg(blocks.size() - i);
    return text;
}

void logBadBlock(MessageLog &log, int32_t block)
{
    log.print("\t => Block Number <%d> is Bad Block!\r\n", block);
}

void logSkippedBadBlocks(MessageLog &log, const std::vector<int32_t> &blocks)
{
    // One line in as many messages as it takes: the log cuts each message at its limit.
    const QByteArray line = "\tBad blocks skipped: " + blockListText(blocks).toLatin1() + "\r\n";
    // A 4500-byte line goes out as pieces of 1999, 1999 and 502 bytes. Each piece is passed
    // through "%s" so that no text in it is read as a format.
    for (qsizetype at = 0; at < line.size(); at += MessageLog::kMaxMessage)
        log.print("%s", line.mid(at, MessageLog::kMaxMessage).constData());
}

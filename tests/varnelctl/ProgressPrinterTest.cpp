#include "varnelctl/ProgressPrinter.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdio>

namespace {
QByteArray printed(ProgressPrinter::Style style, std::initializer_list<int> percents)
{
    std::FILE *out = std::tmpfile();
    {
        ProgressPrinter printer(style, out);
        for (int percent : percents)
            printer.show(percent);
        printer.finish();
    }
    std::rewind(out);
    QByteArray text;
    for (int c; (c = std::fgetc(out)) != EOF;)
        text += char(c);
    std::fclose(out);
    return text;
}
} // namespace

// A value shown again prints nothing; a bar is redrawn on its line, which ends with the run.
TEST(ProgressPrinter, LinesForLogsOneRedrawnBarForATerminalNothingWhenQuiet)
{
    EXPECT_EQ(printed(ProgressPrinter::Style::Lines, {0, 0, 25, 25, 100}), "0%\n25%\n100%\n");
    EXPECT_EQ(printed(ProgressPrinter::Style::Bar, {50, 50, 100}),
              "\r[####################....................]  50%"
              "\r[########################################] 100%\n");
    EXPECT_EQ(printed(ProgressPrinter::Style::Quiet, {10, 100}), "");
}

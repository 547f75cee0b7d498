#include "varnelctl/ProgressPrinter.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {
// What `print` writes through a printer of `style`, its finish included.
QByteArray printed(ProgressPrinter::Style style, const std::function<void(ProgressPrinter &)> &print)
{
    std::FILE *out = std::tmpfile();
    {
        ProgressPrinter printer(style, out);
        print(printer);
        printer.finish();
    }
    std::rewind(out);
    QByteArray text;
    for (int c; (c = std::fgetc(out)) != EOF;)
        text += char(c);
    std::fclose(out);
    return text;
}

QByteArray printed(ProgressPrinter::Style style, std::initializer_list<int> percents)
{
    return printed(style, [&](ProgressPrinter &printer) {
        for (int percent : percents)
            printer.show(percent);
    });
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

// The bar names its phase in a column of its own, so a shorter name leaves nothing of a longer one;
// a new phase is told even at the same percentage.
TEST(ProgressPrinter, NamesThePhaseItCounts)
{
    const auto phases = [](ProgressPrinter &printer) {
        printer.setPhase(WorkPhase::Erase);
        printer.show(25);
        printer.setPhase(WorkPhase::Program);
        printer.show(25);
        printer.show(50);
        printer.setPhase(WorkPhase::Verify);
        printer.show(100);
    };
    EXPECT_EQ(printed(ProgressPrinter::Style::Lines, phases), "erase 25%\nprogram 25%\nprogram 50%\nverify 100%\n");
    EXPECT_EQ(printed(ProgressPrinter::Style::Bar, phases),
              "\rerase   [##########..............................]  25%"
              "\rprogram [##########..............................]  25%"
              "\rprogram [####################....................]  50%"
              "\rverify  [########################################] 100%\n");
    EXPECT_EQ(printed(ProgressPrinter::Style::Quiet, phases), "");

    const struct {
        WorkPhase phase;
        const char *name;
    } names[] = {{WorkPhase::Erase, "erase"},
                 {WorkPhase::Program, "program"},
                 {WorkPhase::Verify, "verify"},
                 {WorkPhase::Read, "read"},
                 {WorkPhase::Load, "load"}};
    for (const auto &n : names)
        EXPECT_STREQ(ProgressPrinter::phaseName(n.phase), n.name);
}

// The "100%varnelctl: Finish!!": a line written while a bar is drawn starts on a line of its
// own, and the bar comes back under it. A finished run's phase is not the next run's.
TEST(ProgressPrinter, ALineWhileABarIsDrawnEndsTheBarsLineFirst)
{
    const auto run = [](ProgressPrinter &printer) {
        printer.setPhase(WorkPhase::Verify);
        printer.show(100);
        printer.printLine("varnelctl: Finished.");
        printer.show(100);
        printer.finish();
        printer.printLine("after");
        printer.show(0);
    };
    EXPECT_EQ(printed(ProgressPrinter::Style::Bar, run), "\rverify  [########################################] 100%\n"
                                                         "varnelctl: Finished.\n"
                                                         "\rverify  [########################################] 100%\n"
                                                         "after\n"
                                                         "\r[........................................]   0%\n");
    EXPECT_EQ(printed(ProgressPrinter::Style::Lines, run), "verify 100%\nvarnelctl: Finished.\nafter\n0%\n");
    EXPECT_EQ(printed(ProgressPrinter::Style::Quiet, run), "varnelctl: Finished.\nafter\n");
}

/*
 * Turns the texts shown to the operator into English by matching them against a fixed table of
 * anchored regular expressions, each paired with an English replacement. known() tries the rules
 * in table order on one whole text and rewrites it by the first that matches. of() tries the whole
 * text first, then each of its lines on its own, and gives English only when every line is known.
 * A text that nothing matches comes back unchanged.
 */
#include "platform/EnglishText.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>
#include <vector>

namespace {
// A whole text or a whole line as shown, and its English; \1, \2 ... stand for what the text's
// groups hold. A group never takes a line break: "." doesn't match one.
struct Rule {
    // Anchored, so a rule matches only a whole text or a whole line, never a piece of one.
    QRegularExpression shown;
    // Replacement for QString::replace, where \1, \2 ... insert what the pattern's capture groups
    // matched.
    QString english;
};

// Both strings are read as UTF-8, which carries the Korean texts and symbols such as → and ≠ in
// the patterns.
Rule rule(const char *shown, const char *english)
{
    // anchoredPattern makes the pattern span the whole subject; without it, "Error!" would also
    // match inside "USB Open Error!" and rewrite only that part.
    return {QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(shown))),
            QString::fromUtf8(english)};
}

// Built once, on first use, and shared by every call; the initialisation of a function-local
// static is thread-safe in C++11 and later.
const std::vector<Rule> &rules()
{
    // "." doesn't match a line break here, so a text that spans lines matches only a rule that
    // spells out its \r\n. For example, "Download File is empty!\r\n(.+)" catches the file name on
    // the second line as a whole text, before of() ever splits it. "LoadLibrary Error!(?:\r\n)?"
    // accepts the message both with and without a break before the parenthesis.
    static const std::vector<Rule> list = {
        // The link and the box.
        rule(R"(Morwell USB Driver can't be Open!)", "The box can't be opened through the USB driver."),
        rule(R"(USB Open Error!)", "USB open error"),
        rule(R"(WriteUSB Error!)", "Sending to the box over USB failed."),
        rule(R"(ReadUSB Error!)", "Reading the box's reply over USB failed."),
        rule(R"(State Error!)", "The box reported a failed step."),
        rule(R"(Error!)", "Error"),
        rule(R"((.+) 파일 로딩 실패!)", R"(\1 can't be loaded.)"),
        // The program file and its data blocks.
        rule(R"(LoadLibrary Error!(?:\r\n)?\((.+)\))", R"(The program file \1 can't be read.)"),
        rule(R"(FindResource Error!\((.+)\))", R"(The program file lacks its data block \1.)"),
        rule(R"(WriteFile Error!\((.+)\))", R"(The data block \1 can't be written out.)"),
        rule(R"(WriteFile Error!)", "The file can't be written."),
        rule(R"(Load Device List Fail!)", "The device catalogue can't be loaded."),
        rule(R"(DevUpdateExeLoad Fail!)", "The catalogue editor can't be written out."),
        rule(R"((.+) can not be started!)", R"(\1 can't be started.)"),
        // Images and what the box runs.
        rule(R"(등록되지 않은 디바이스입니다\.)", "The image's device is not in the catalogue."),
        rule(R"(바이너리 파일을 확인하십시오!)", "Check the image file."),
        rule(R"(Varnel의 버전은 (.+))", R"(The box runs firmware version \1.)"),
        rule(R"(PC Program의 버전은 (.+))", R"(The image is version \1.)"),
        rule(R"(업데이트 하시겠습니까\?)", "Load the image into the box?"),
        rule(R"(버전 체크\?)", "Version check"),
        rule(R"(현재 Varnel의 동작 프로그램은 등록되지 않은 디바이스용입니다\.)",
             "The box runs firmware for a device the catalogue doesn't know."),
        rule(R"(선택된 디바이스로 교체하시겠습니까\?)", "Load the selected image into the box?"),
        rule(R"(현재 Varnel는 <(.*)> 용으로 설정되어 있습니다\.)", R"(The box runs firmware for \1.)"),
        rule(R"(현재 선택된 디바이스는 <(.*)> 용 입니다\.)", R"(The selected image is for \1.)"),
        rule(R"(선택된 디바이스 이름이 Varnel와 다릅니다\.)", "The selected device differs from the box's."),
        rule(R"(디바이스를 교체하시겠습니까\?)", "Load the selected image into the box?"),
        rule(R"(디바이스 교체\?)", "Device change"),
        rule(R"(Current Device Name\(PC's Binary File\) is not registered!)",
             "The image's device is not in the catalogue."),
        rule(R"(Cannot Open File!)", "The file can't be opened."),
        rule(R"(Failed to read file!)", "The file can't be read."),
        rule(R"(Binary File Can't Select!)", "The image file can't be selected."),
        rule(R"(Sector Erase Error!)", "Erasing the box's firmware flash failed."),
        rule(R"(Verify Error!)", "The firmware written into the box doesn't verify."),
        // The update check.
        rule(R"(update info can't find!)", "The update information can't be found."),
        rule(R"(Current Program is the latest\.)", "This program is the latest."),
        rule(R"(Current Program is not the latest\.)", "This program is not the latest."),
        rule(R"(Do you want to upgrade\?)", "Upgrade it?"),
        rule(R"(AutoUpdateProgramLoad Fail!)", "The updater can't be started."),
        // Download runs, Erase All and the master read.
        rule(R"(Finish!!)", "Finished."),
        rule(R"(Files Transfer Time < 1 sec \((\d+) byte/sec\))",
             R"(The files took under 1 second (\1 bytes a second).)"),
        rule(R"(Files Transfer Time = (\d+) sec \((\d+) byte/sec\))",
             R"(The files took \1 seconds (\2 bytes a second).)"),
        rule(R"(Blank Check Complete!)", "Blank check complete."),
        rule(R"(Erase All Complete!)", "Erase all complete."),
        rule(R"(Erase All Time < 1 sec)", "It took under 1 second."),
        rule(R"(Erase All Time = (\d+) sec)", R"(It took \1 seconds.)"),
        rule(R"(Download File is refused!\r\n\r\n(.+))", R"(The download file is refused: \1)"),
        rule(R"(Download File Size is over!)", "The download file is larger than the flash."),
        rule(R"(Download File is empty!\r\n(.+))", R"(The download file \1 is empty.)"),
        rule(R"(Start Sector Number를 기입하시오! \(0~(\d+)\))", R"(Enter a start sector from 0 to \1.)"),
        rule(R"(Start Sector Number를 기입하시오!)", "Enter another start sector."),
        rule(R"(\((\d+)번째 Write File의 Start Sector Number는 (\d+) 이상이어야 함!!!\))",
             R"(Write file \1 must start at sector \2 or later.)"),
        rule(R"(Download Files overlap!\r\n(.+)\r\n\r\nIts data start in sector (\d+), where the file before it ends )"
             R"(\(sector (\d+)\)\.)",
             R"(Download files overlap: the data of \1 start in sector \2, where the file before it ends )"
             R"((sector \3).)"),
        rule(R"(Download File runs past the end of the flash!\r\n(.+)\r\n\r\n(\d+) byte from 0x([0-9A-F]+) end at )"
             R"(0x([0-9A-F]+), Internal Flash Size = (\d+)\[KB\])",
             R"(The download file \1 runs past the end of the flash: \2 bytes from 0x\3 end at 0x\4, past the )"
             R"(\5 KB flash.)"),
        rule(R"(All Chips are Error!\((.+) Error\))", R"(Every chip failed at \1.)"),
        rule(R"(Check your Varnel!)", "Check the box and the chips."),
        rule(R"(Read ID Error!)", "Reading the chips' ids failed."),
        rule(R"(Read ID → ERROR!)", "The MASTER chip's id is wrong."),
        rule(R"(Internal Flash Device ID → ERROR!)", "The MASTER chip's internal flash device id is wrong."),
        rule(R"(Internal Flash Manufacturer ID → ERROR!)",
             "The MASTER chip's internal flash manufacturer id is wrong."),
        rule(R"(Read Master Chip → ERROR!)", "Reading the MASTER chip failed."),
        rule(R"(Read Length has to be over 1)", "Read at least 1 byte."),
        rule(R"(Read Length is over!)", "The read length is over the flash size."),
        rule(R"(Under Internal Flash Size = (\d+)\[KB\])", R"(The flash holds \1 KB.)"),
        rule(R"(Read Range is over!)", "The read range runs past the flash."),
        rule(R"(0x([0-9A-F]+) \+ (\d+) byte ends past the Internal Flash Size = (\d+)\[KB\])",
             R"(\2 bytes from 0x\1 end past the \3 KB flash.)"),
        // NAND operations.
        rule(R"(Rx Bad Block Count is Wrong!)", "The box sent a wrong bad block count."),
        rule(R"(There is no Bad Block!)", "There are no bad blocks."),
        rule(R"(Erase Complete!)", "Erase complete."),
        rule(R"(Bad blocks skipped: (.+))", R"(Bad blocks skipped: \1.)"),
        rule(R"(Erase End Block Number is smaller than Erase Start Block Number!)",
             "The last block to erase is before the first."),
        rule(R"(Erase End Block Number is Over!)", "The last block to erase is past the end."),
        rule(R"(\( Maximum (-?\d+) \))", R"(The highest is \1.)"),
        rule(R"(Read Block Count has to be over 0!)", "Read at least one block."),
        rule(R"(Read Start Block Number is over!)", "The first block to read is past the end."),
        rule(R"(Read Block Count is over!)", "The blocks to read run past the end."),
        rule(R"(Block Number <(\d+)>: Read Block Size Error, Block Size\((\d+)\) ≠ Read Size\((\d+)\))",
             R"(Block \1 read as \3 bytes, not its \2.)"),
        rule(R"(NAND Flash Block Size is unknown!)", "The NAND's block size is unknown."),
        rule(R"(Press Refresh first\.)", "Read the NAND's information first."),
        rule(R"(Start Block Number of File(\d) is wrong!)", R"(The start block of file \1 is wrong:)"),
        rule(R"(\(overlap with File(\d)\))", R"(it overlaps file \1.)"),
        rule(R"(File(\d) Download)", R"(File \1 downloaded.)"),
        rule(R"(FAT Start Block Number Write)", "FAT start block written."),
        rule(R"(Complete!)", "Complete."),
        rule(R"(File(\d) Download stopped: Block Number <(\d+)> is Bad Block!)",
             R"(File \1's download stopped: block \2 is bad.)"),
        rule(R"(Choose another Down Start Block for File(\d)\.)", R"(Choose another start block for file \1.)"),
        rule(R"(Download File & FAT Start Block Number are not selected!)",
             "Neither a file to download nor the FAT start block is chosen."),
        rule(R"(File(\d) is not a regular file!)", R"(File \1 is not a regular file.)"),
        rule(R"(File(\d) Open Error!)", R"(File \1 can't be opened.)"),
        rule(R"(File(\d) is refused!\r\n\r\n(.+))", R"(File \1 is refused: \2)"),
        rule(R"(File(\d) Read Error!)", R"(File \1 can't be read.)"),
        rule(R"(File(\d) is too large \(4 GB or more\)!)", R"(File \1 is 4 GB or larger.)"),
        rule(R"(File(\d) is empty \(0 byte\)!)", R"(File \1 is empty.)"),
        rule(R"(Choose a file to download\.)", "Choose a file to download."),
        rule(R"(Choose a file smaller than 4 GB\.)", "Choose a file smaller than 4 GB."),
    };
    return list;
}

// The English of one whole text by the first rule that matches it, or nullopt when none does.
std::optional<QString> known(const QString &text)
{
    // Rules are tried in table order and the first match wins. replace() on a copy rewrites the
    // whole match, which, anchored, is the whole text: "Erase All Time = 12 sec" becomes "It took
    // 12 seconds."
    for (const Rule &rule : rules())
        if (rule.shown.match(text).hasMatch())
            return QString(text).replace(rule.shown, rule.english);
    return std::nullopt;
}
} // namespace

// The whole text goes first, so the rules whose patterns cross line breaks get their chance before
// the text is cut into lines.
QString englishtext::of(const QString &shown)
{
    if (const auto whole = known(shown))
        return *whole;
    // A run of \r and \n characters counts as one break, and SkipEmptyParts drops empty pieces, so
    // "A\r\n\r\nB" gives the two lines A and B.
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
    const QStringList lines = shown.split(lineBreaks, Qt::SkipEmptyParts);
    // With no line or only one, there is nothing to translate line by line. Such a text, including
    // a single line with stray breaks around it, comes back as shown; an empty text comes back
    // empty.
    if (lines.size() < 2)
        return shown;
    QStringList english;
    // Each line has to match a rule on its own, as a whole line.
    for (const QString &line : lines) {
        const auto sentence = known(line);
        // All or nothing: one unknown line sends back the original text, never a mix of English
        // and original lines.
        if (!sentence)
            return shown;
        english << *sentence;
    }
    // The sentences are joined by single blanks. "Erase End Block Number is Over!\r\n( Maximum
    // 1023 )" reads "The last block to erase is past the end. The highest is 1023."
    return english.join(QLatin1Char(' '));
}

/*
 * Checks englishtext::of against a table of texts as operations show them, each paired with the
 * exact English it must return. The cases cover Korean texts, and terse texts whose numbers, file
 * names, hex addresses and bad block lists are carried into the English. They also cover texts the
 * function doesn't know, which come back unchanged, whether the whole text is unknown or only a
 * line after a known first line.
 */
#include "platform/EnglishText.h"

#include <gtest/gtest.h>

// Texts as the operations show them, numbers, names and line breaks included.
TEST(EnglishText, TellsEachShownTextInEnglish)
{
    // shown keeps the shown text's \r\n breaks, because the unknown cases must come back with them
    // intact. english is the exact result, mostly one line of sentences. Numbers move from shown
    // into english: a time of 12 sec becomes 12 seconds and under 1 sec becomes under 1 second,
    // 20000 byte from 0x1C000 keeps its values, and Internal Flash Size = 128[KB] becomes the 128
    // KB flash.
    const struct {
        const char *shown;
        const char *english;
    } cases[] = {
        // Korean texts.
        {"등록되지 않은 디바이스입니다.\r\n바이너리 파일을 확인하십시오!",
         "The image's device is not in the catalogue. Check the image file."},
        {"Varnel의 버전은 1.02\r\nPC Program의 버전은 1.03\r\n업데이트 하시겠습니까?",
         "The box runs firmware version 1.02. The image is version 1.03. Load the image into the box?"},
        {"버전 체크?", "Version check"},
        {"현재 Varnel의 동작 프로그램은 등록되지 않은 디바이스용입니다.\r\n선택된 디바이스로 교체하시겠습니까?",
         "The box runs firmware for a device the catalogue doesn't know. Load the selected image into the box?"},
        {"현재 Varnel는 <ORIOLE-128K> 용으로 설정되어 있습니다.\r\n현재 선택된 디바이스는 <KV208> 용 입니다.\r\n"
         "선택된 디바이스 이름이 Varnel와 다릅니다.\r\n디바이스를 교체하시겠습니까?",
         "The box runs firmware for ORIOLE-128K. The selected image is for KV208. The selected device differs from "
         "the box's. Load the selected image into the box?"},
        {"디바이스 교체?", "Device change"},
        {"Start Sector Number를 기입하시오! (0~7)", "Enter a start sector from 0 to 7."},
        {"Start Sector Number를 기입하시오!\r\n(2번째 Write File의 Start Sector Number는 3 이상이어야 함!!!)",
         "Enter another start sector. Write file 2 must start at sector 3 or later."},
        {"/opt/varnel/libQuellink.so 파일 로딩 실패!", "/opt/varnel/libQuellink.so can't be loaded."},
        // Terse texts, and texts with numbers and file names.
        {"Finish!!\r\nFiles Transfer Time < 1 sec (3000 byte/sec)\r\n",
         "Finished. The files took under 1 second (3000 bytes a second)."},
        {"Finish!!\r\nFiles Transfer Time = 12 sec (4096 byte/sec)\r\n",
         "Finished. The files took 12 seconds (4096 bytes a second)."},
        {"Erase All Complete!\r\nErase All Time = 2 sec\r\n", "Erase all complete. It took 2 seconds."},
        {"Morwell USB Driver can't be Open!", "The box can't be opened through the USB driver."},
        {"WriteUSB Error!", "Sending to the box over USB failed."},
        {"All Chips are Error!(Sector Erase Error)\r\nCheck your Varnel!",
         "Every chip failed at Sector Erase. Check the box and the chips."},
        {"Download File is refused!\r\n\r\n/line/fw.hex:12: bad checksum",
         "The download file is refused: /line/fw.hex:12: bad checksum"},
        {"Download File runs past the end of the flash!\r\n/line/a.bin\r\n\r\n20000 byte from 0x1C000 end at "
         "0x20E20, Internal Flash Size = 128[KB]",
         "The download file /line/a.bin runs past the end of the flash: 20000 bytes from 0x1C000 end at 0x20E20, "
         "past the 128 KB flash."},
        {"LoadLibrary Error!\r\n(Varnel)", "The program file Varnel can't be read."},
        {"FindResource Error!(IDR_DEV_VER)", "The program file lacks its data block IDR_DEV_VER."},
        {"Read ID → ERROR!", "The MASTER chip's id is wrong."},
        {"File1 Download\r\nFile3 Download\r\nFAT Start Block Number Write\r\nComplete!",
         "File 1 downloaded. File 3 downloaded. FAT start block written. Complete."},
        {"File1 Download\r\nFile2 Download stopped: Block Number <17> is Bad Block!\r\nChoose another Down Start "
         "Block for File2.",
         "File 1 downloaded. File 2's download stopped: block 17 is bad. Choose another start block for file 2."},
        {"Erase Complete!\r\n\r\nBad blocks skipped: 3, 7-9", "Erase complete. Bad blocks skipped: 3, 7-9."},
        {"Block Number <4>: Read Block Size Error, Block Size(2048) ≠ Read Size(1984)",
         "Block 4 read as 1984 bytes, not its 2048."},
        // What it doesn't know, whole or in one line, stays as shown.
        {"the box is in use by Varnel (process 42)", "the box is in use by Varnel (process 42)"},
        {"Finish!!\r\nsomething new", "Finish!!\r\nsomething new"},
        {"", ""},
    };
    // SCOPED_TRACE adds the shown text to any failure inside the loop, so a failing case names
    // itself even though all cases share one EXPECT.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        // fromUtf8 is needed because the literals are UTF-8 and hold Korean, an arrow and a
        // not-equal sign, none of which a Latin-1 reading would keep. Comparing as std::string
        // lets gtest print both sides in full when they differ, line breaks included.
        EXPECT_EQ(englishtext::of(QString::fromUtf8(c.shown)).toStdString(), c.english);
    }
}

/*
 * Checks NandCommands on top of the fixture's exchange and box: the bytes each command sends, the
 * START and END banners it logs, and how it reads replies and maps their status bytes to
 * ExchangeResult. Tests set box() fields or script replies, then reopen so the box takes up the
 * change. They compare the requests sent and the log text added since a point taken before the
 * call. Refusals are checked both for their result and for what the log holds afterwards.
 */
#include "tests/nand/NandFixture.h"

#include "nand/NandCommands.h"

#include <functional>

namespace {
const char *const kStar = "\xE2\x98\x86";

// Builds the log text of one ordinary command: a blank line, the START line with kStar and the
// step name, any middle lines, the END line and a final blank line.
QByteArray banners(const char *step, const char *middle = "")
{
    return QByteArray("\r\nSTART(") + kStar + "). <" + step + "> Process\r\n" + middle + "END(" + kStar + "). <" + step
           + "> Process\r\n\r\n";
}
} // namespace

class NandCommandsTest : public NandFixture {
protected:
    void SetUp() override
    {
        NandFixture::SetUp();
        // Room for the block numbers the requests name.
        box().totalBlocks = 100000;
        reopen();
    }
    // The box as box() now describes it, opened afresh.
    void reopen()
    {
        applyBox();
        ASSERT_TRUE(exchange.open());
    }
    // The next request of the opcode gets this reply.
    void replyNext(uint8_t opcode, const Bytes &reply)
    {
        box().scripted = {{opcode, reply}};
        reopen();
    }
    NandCommands nand{exchange};
};

TEST_F(NandCommandsTest, SendsEachRequestAndLogsItsBanners)
{
    NandInfo info;
    int32_t value = 0;
    NandChunk chunk;
    const uint8_t data[3] = {1, 2, 3};
    struct Case {
        std::function<ExchangeResult()> call;
        Bytes request;
        QByteArray log;
    };
    // Block numbers go out little-endian after the opcode and a length of 4: 300 is 0x012C and
    // 70000 is 0x00011170. Write Data sends its bytes after their count, and an empty write sends
    // a length of 0 alone.
    const Case cases[] = {
        {[&] { return nand.ndflProgramStart(); },
         {0xAE, 0},
         QByteArray("\r\nSTART(") + kStar + "). <NDFL Program Start> Process\r\nEND(" + kStar
             + "). <NDFL Program Start\r\n\r\n"},
        {[&] { return nand.ndflProgramEnd(); },
         {0xAF, 0},
         QByteArray("\r\nSTART(") + kStar + "). <NDFL Program End> Process\r\nEND(" + kStar
             + "). <NDFL Program End\r\n\r\n"},
        {[&] { return nand.readNandInfo(info); }, {0xA0, 0}, banners("Read NAND Flash Information")},
        {[&] { return nand.readBadBlockCount(value); }, {0xA1, 0}, banners("Read NAND Flash Bad Block Count")},
        {[&] { return nand.readBadBlockChunk(chunk); }, {0xA2, 0}, banners("Read NAND Flash Bad Block Information")},
        {[&] { return nand.readFatStartBlock(value); }, {0xA5, 0}, banners("Read FAT Start Block Number")},
        {[&] { return nand.eraseBlock(300); },
         {0xC0, 4, 0x2C, 0x01, 0, 0},
         banners("Erase Block", "\t<300> Block Erased\r\n")},
        {[&] { return nand.selectWriteBlock(70000); },
         {0xD0, 4, 0x70, 0x11, 0x01, 0},
         banners("Write Block Number", "\tWrite Block Number -> <70000>\r\n")},
        {[&] { return nand.writeBlockData(data, 3); }, {0xD1, 3, 1, 2, 3}, banners("Write Data")},
        {[&] { return nand.writeBlockData(nullptr, 0); }, {0xD1, 0}, banners("Write Data")},
        {[&] { return nand.writeFatStartBlock(12); },
         {0xD2, 4, 12, 0, 0, 0},
         banners("Write FAT Start Block Number", "\tFAT Start Block Number -> <12>\r\n")},
        {[&] { return nand.selectReadBlock(2); },
         {0xA3, 4, 2, 0, 0, 0},
         banners("Read Block Number", "\tRead Block Number -> <2>\r\n")},
        {[&] { return nand.readBlockData(chunk); }, {0xA4, 0}, banners("Read Data")},
    };
    for (const Case &c : cases) {
        const qsizetype logBefore = logText().size();
        // After markTrace, requests() is expected to hold only this call's requests, so each
        // command is checked to send exactly one.
        markTrace();
        EXPECT_EQ(c.call(), ExchangeResult::Ok);
        const std::vector<Bytes> sent = requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], c.request);
        // The log is compared only from its length before the call, so earlier cases do not affect
        // this one.
        EXPECT_EQ(logText().mid(logBefore), c.log);
    }
}

TEST_F(NandCommandsTest, ReadsInformationCountsAndChunks)
{
    box().blockSize = 2048;
    box().totalBlocks = 1024;
    box().name = "SAMSUNG K9F1G08";
    box().badBlocks = {3, 70000};
    reopen();
    NandInfo info;
    ASSERT_EQ(nand.readNandInfo(info), ExchangeResult::Ok);
    EXPECT_EQ(info.blockSize, 2048u);
    EXPECT_EQ(info.totalBlocks, 1024u);
    EXPECT_EQ(info.deviceName, QByteArray("SAMSUNG K9F1G08"));
    int32_t count = 0;
    ASSERT_EQ(nand.readBadBlockCount(count), ExchangeResult::Ok);
    EXPECT_EQ(count, 2);
    NandChunk chunk;
    ASSERT_EQ(nand.readBadBlockChunk(chunk), ExchangeResult::Ok);
    // Two bad blocks give 8 bytes of data, four per block number; u32At(1) reads the second.
    EXPECT_EQ(chunk.length, 8);
    EXPECT_EQ(chunk.u32At(1), 70000u);
}

TEST_F(NandCommandsTest, BlockStatusRule)
{
    struct Case {
        uint8_t status;
        ExchangeResult expected;
    };
    // For erase and block select, 0xFE means a bad block and 0xFF a communication failure; any
    // other status, 0x01 and 0x7F included, counts as success.
    const Case cases[] = {{0x00, ExchangeResult::Ok},
                          {0x01, ExchangeResult::Ok},
                          {0x7F, ExchangeResult::Ok},
                          {0xFE, ExchangeResult::BadBlock},
                          {0xFF, ExchangeResult::CommFailed}};
    for (const Case &c : cases) {
        for (uint8_t op : {0xC0, 0xD0, 0xA3}) {
            replyNext(op, {op, 1, c.status});
            const ExchangeResult r = op == 0xC0   ? nand.eraseBlock(9)
                                     : op == 0xD0 ? nand.selectWriteBlock(9)
                                                  : nand.selectReadBlock(9);
            EXPECT_EQ(r, c.expected) << "opcode " << int(op) << " status " << int(c.status);
        }
    }
    // An erase answered 0x01 is logged as erased.
    replyNext(0xC0, {0xC0, 1, 0x01});
    nand.eraseBlock(41);
    EXPECT_TRUE(
        logText().endsWith(QByteArray("\t<41> Block Erased\r\nEND(") + kStar + "). <Erase Block> Process\r\n\r\n"));
}

TEST_F(NandCommandsTest, RefusedStatusEndsWithoutEndBanner)
{
    struct Case {
        Bytes reply;
        ExchangeResult expected;
    };
    const Case cases[] = {
        {{0xAE, 1, 1}, ExchangeResult::CommFailed},    // status 1
        {{0xAF, 1, 0}, ExchangeResult::CommFailed},    // wrong echo
        {{0xAE, 2, 0, 0}, ExchangeResult::CommFailed}, // length 2
        {{0xAE, 1}, ExchangeResult::CommFailed},       // status byte never came
    };
    // Each refusal ends right after the START banner; no END banner is logged for a refused reply.
    for (const Case &c : cases) {
        const qsizetype logBefore = logText().size();
        replyNext(0xAE, c.reply);
        EXPECT_EQ(nand.ndflProgramStart(), c.expected);
        EXPECT_EQ(logText().mid(logBefore), QByteArray("\r\nSTART(") + kStar + "). <NDFL Program Start> Process\r\n");
    }
}

TEST_F(NandCommandsTest, ShortInformationIsDumpedAndRefused)
{
    NandInfo info;
    // Length 8 covers block size and total blocks but no name byte, so the reply is refused and
    // the received bytes are dumped in hex, followed by a dashed line.
    replyNext(0xA0, {0xA0, 8, 0, 0x40, 0, 0, 0, 4, 0, 0});
    EXPECT_EQ(nand.readNandInfo(info), ExchangeResult::CommFailed);
    EXPECT_TRUE(logText().endsWith(
        "Process\r\n\t<Receive Data>\r\na0 08 00 40 00 00 00 04 00 00 \r\n---------------------\r\n"));

    // Length 9 is enough; a zero name byte gives an empty name.
    replyNext(0xA0, {0xA0, 9, 0, 0x40, 0, 0, 0, 4, 0, 0, 0});
    EXPECT_EQ(nand.readNandInfo(info), ExchangeResult::Ok);
    EXPECT_EQ(info.blockSize, 0x4000u);
    EXPECT_EQ(info.totalBlocks, 0x400u);
    EXPECT_TRUE(info.deviceName.isEmpty());

    // A wrong echo is refused without a dump.
    const qsizetype logBefore = logText().size();
    replyNext(0xA0, {0xA1, 8, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(nand.readNandInfo(info), ExchangeResult::CommFailed);
    EXPECT_FALSE(logText().mid(logBefore).contains("Receive Data"));
}

TEST_F(NandCommandsTest, CountOfLengthFiveIsRefused)
{
    int32_t count = -1;
    // A 4-byte value must come with length 4; length 5 is refused for the count and the FAT start
    // block alike, and the output keeps its -1.
    replyNext(0xA1, {0xA1, 5, 3, 0, 0, 0, 0});
    EXPECT_EQ(nand.readBadBlockCount(count), ExchangeResult::CommFailed);
    replyNext(0xA5, {0xA5, 5, 3, 0, 0, 0, 0});
    EXPECT_EQ(nand.readFatStartBlock(count), ExchangeResult::CommFailed);
    EXPECT_EQ(count, -1);
}

TEST_F(NandCommandsTest, LengthBeyondTheReplyIsACommunicationError)
{
    // A length byte past what arrived, or past one packet, is never copied.
    Bytes past(20, 0);
    past[0] = 0xA4;
    past[1] = 30;
    Bytes full(64, 0x55);
    full[0] = 0xA2;
    full[1] = 63;
    Bytes info(64, 0x41);
    info[0] = 0xA0;
    info[1] = 200;
    // Three scripted replies: 30 bytes claimed with 20 sent, 63 claimed in a 64-byte packet that
    // would need 65, and 200 claimed for the information. Each is refused, and chunk.length stays
    // 0.
    box().scripted = {{0xA4, past}, {0xA2, full}, {0xA0, info}};
    reopen();
    NandChunk chunk;
    NandInfo nandInfo;
    EXPECT_EQ(nand.readBlockData(chunk), ExchangeResult::CommFailed);
    EXPECT_EQ(nand.readBadBlockChunk(chunk), ExchangeResult::CommFailed);
    EXPECT_EQ(nand.readNandInfo(nandInfo), ExchangeResult::CommFailed);
    EXPECT_EQ(chunk.length, 0);
}

TEST_F(NandCommandsTest, FailedTransfersAndStop)
{
    box().failWrite = 1;
    reopen();
    // A failed write gives WriteFailed and a failed reply read gives ReadFailed; in neither case
    // is the block logged as erased.
    EXPECT_EQ(nand.eraseBlock(1), ExchangeResult::WriteFailed);
    box().failWrite = 0;
    box().failRead = 1;
    reopen();
    EXPECT_EQ(nand.eraseBlock(1), ExchangeResult::ReadFailed);
    EXPECT_FALSE(logText().contains("Block Erased"));

    std::stop_source stop;
    NandCommands stopped(exchange, stop.get_token());
    // Once stop is requested, the command returns kNandRefused without sending any request.
    stop.request_stop();
    const size_t sent = requests().size();
    EXPECT_EQ(stopped.ndflProgramEnd(), kNandRefused);
    EXPECT_EQ(requests().size(), sent);
}

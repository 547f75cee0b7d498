/*
 * Tests MaskedField, a line edit whose mask fixes literal characters and leaves prompt positions
 * for input; in each shape the literals text has '_' at every prompt position and the initial text
 * fills them. promptText reads the prompt positions only, and promptNumber parses them in a given
 * base up to the first position that is no digit of that base.
 */
#include "kit/MaskedField.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

struct FieldShape {
    const char *mask;
    const char *literals;
    const char *initial;
};

const FieldShape hexAddress{"0xHHHHHHHH", "0x________", "0x00000000"};
const FieldShape length{"999999 [byte]", "______ [byte]", "000000 [byte]"};
const FieldShape fiveDigits{"99999", "_____", "00000"};

void shape(MaskedField &field, const FieldShape &s)
{
    field.setMask(s.mask, s.literals, s.initial);
}

TEST(MaskedField, ShowsTheDefaultTextAndReadsItsPromptPositions)
{
    for (const FieldShape &s : {hexAddress, length, fiveDigits}) {
        MaskedField field;
        shape(field, s);
        EXPECT_EQ(field.displayText(), s.initial);
        // All-zero initial text gives 0 for every shape.
        EXPECT_EQ(field.promptNumber(10), 0u);
    }
    MaskedField field;
    shape(field, length);
    // The literal " [byte]" is left out of the prompt text.
    EXPECT_EQ(field.promptText(), "000000");
}

TEST(MaskedField, FillsPromptPositionsAroundTheLiterals)
{
    MaskedField address;
    shape(address, hexAddress);
    address.setPromptText("0000A000");
    EXPECT_EQ(address.displayText(), "0x0000A000");
    EXPECT_EQ(address.promptNumber(16), 0xA000u);

    MaskedField bytes;
    shape(bytes, length);
    bytes.setPromptText("001024");
    EXPECT_EQ(bytes.displayText(), "001024 [byte]");
    EXPECT_EQ(bytes.promptNumber(10), 1024u);

    // A shorter text fills prompts from the left, and the rest show '_'.
    bytes.setPromptText("12");
    EXPECT_EQ(bytes.displayText(), "12____ [byte]");
    EXPECT_EQ(bytes.promptNumber(10), 12u);
}

TEST(MaskedField, NumberEndsAtTheFirstPositionThatIsNoDigit)
{
    MaskedField field;
    shape(field, fiveDigits);
    // "_0120" stops at once on '_', giving 0; "12_45" stops at the '_' after 12.
    for (auto [chars, value] : {std::pair{"00120", 120u}, {"_0120", 0u}, {"12_45", 12u}, {"99999", 99999u}}) {
        field.setPromptText(chars);
        EXPECT_EQ(field.promptNumber(10), value) << chars;
    }
    MaskedField address;
    shape(address, hexAddress);
    address.setPromptText("FFFFFFFF");
    EXPECT_EQ(address.promptNumber(16), 0xFFFFFFFFu);
    // 'F' is no decimal digit, so base-10 parsing stops at the first position.
    EXPECT_EQ(address.promptNumber(10), 0u) << "a hexadecimal letter is no decimal digit";
}

TEST(MaskedField, TypingFillsOnlyPromptPositionsWithTheirKindOfCharacter)
{
    MaskedField field;
    shape(field, fiveDigits);
    field.setFocus();
    field.setCursorPosition(0);
    // 'x' is refused by the digit positions, so 4 and 2 take the first two.
    QTest::keyClicks(&field, "4x2");
    EXPECT_EQ(field.promptText().left(2), "42");

    MaskedField address;
    shape(address, hexAddress);
    address.setCursorPosition(0);
    // 'Z' is refused as no hex digit; b and e keep their case on screen, and the six zeros of the
    // initial text stay, so the value is 0xBE000000.
    QTest::keyClicks(&address, "beZ");
    EXPECT_EQ(address.displayText().left(4), "0xbe");
    EXPECT_EQ(address.promptNumber(16), 0xBE000000u);
}

} // namespace

/*
 * Checks compareVersions on fixed pairs with known answers, and on every pair and triple of a
 * table of awkward versions, so that it behaves as a total order.
 */
#include "update/VersionOrder.h"

#include <gtest/gtest.h>

namespace {
// (v > 0) - (v < 0) gives 1, 0 or -1, for example -7 gives 0 - 1 = -1, so the antisymmetry check
// looks only at signs and not at magnitudes.
int sign(int v)
{
    return (v > 0) - (v < 0);
}

// Versions that mix numbers, text, leading zeros, long digit runs and missing parts.
const char *const kVersions[] = {
    "",
    "0",
    "1",
    "1.0",
    "01.00",
    "1.",
    "1..2",
    "1a",
    "1b",
    "1a2",
    "1a10",
    "a",
    "b1",
    "2",
    "10",
    "1.9",
    "1.9b",
    "1.9b2",
    "1.10",
    "1.10a",
    "1.0a",
    "1.a",
    "2.0.1",
    "99999999999999999999999",
    "099999999999999999999999",
    "100000000000000000000000",
    "1-rc1",
    "1-rc10",
    "1.2.3.4",
};
} // namespace

TEST(VersionOrder, OrdersNumbersAsNumbersAndTextAsText)
{
    struct Case {
        const char *a;
        const char *b;
        int order;
    };
    // The pairs require numeric parts to compare as numbers (1.9 before 1.10), leading zeros and
    // missing trailing zero parts not to matter, digit runs longer than any machine integer to be
    // compared whole, and a trailing text part to come after the same version without it.
    const Case cases[] = {
        {"1.9", "1.10", -1},
        {"1.18.2187.66", "1.18.2187.9", 1},
        {"1.0", "1.0", 0},
        {"1.2", "1.2.0", 0},
        {"1.2", "1.2.1", -1},
        {"01.002", "1.2", 0},
        {"2", "10", -1},
        {"10", "1a", 1},
        {"1a", "2", -1},
        {"1.9b", "1.10", -1},
        {"1.9", "1.9b", -1},
        {"1a2", "1a10", -1},
        {"99999999999999999999999.1", "99999999999999999999998.9", 1},
        {"000099999999999999999999999", "99999999999999999999999", 0},
        {"1.0b", "1.0a", 1},
        {"1.a", "1.b", -1},
        {"", "1.0", -1},
        {"", "", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        // Each pair is also checked swapped, so these results must be exact negations, not just
        // opposite in sign.
        EXPECT_EQ(compareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

// Reflexive, antisymmetric and transitive over every pair and triple of the table, so that
// "not older" means the same thing whichever entries a description holds.
TEST(VersionOrder, IsATotalOrder)
{
    for (const char *a : kVersions) {
        EXPECT_EQ(compareVersions(a, a), 0) << a;
        for (const char *b : kVersions) {
            const int ab = compareVersions(a, b);
            EXPECT_EQ(sign(ab), -sign(compareVersions(b, a))) << a << " vs " << b;
            for (const char *c : kVersions) {
                // Transitivity is checked only for triples already ordered a <= b <= c; the 29
                // entries give 29 × 29 × 29 = 24389 triples.
                if (ab <= 0 && compareVersions(b, c) <= 0) {
                    EXPECT_LE(compareVersions(a, c), 0) << a << " <= " << b << " <= " << c;
                }
            }
        }
    }
}

#include "VersionOrder.h"

#include <gtest/gtest.h>

TEST(VersionOrder, OrdersDottedPartsNumericallyAndTextOtherwise)
{
    struct Case {
        const char *a;
        const char *b;
        int order;
    };
    const Case cases[] = {
        {"1.9", "1.10", -1},
        {"1.18.2187.66", "1.18.2187.9", 1},
        {"1.0", "1.0", 0},
        {"1.2", "1.2.0", 0},
        {"1.2", "1.2.1", -1},
        {"01.002", "1.2", 0},
        {"2", "10", -1},
        {"99999999999999999999999.1", "99999999999999999999998.9", 1},
        {"1.0b", "1.0a", 1},
        {"1.a", "1.b", -1},
        {"", "1.0", -1},
        {"", "", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(compareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

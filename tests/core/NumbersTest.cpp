/*
 * Tests the bw::numbers helpers that turn text into integers and floats and back, using tables
 * that pair each input with its expected result or with an empty optional for a refusal. Integer
 * parsing accepts leading blanks, a sign and two hex prefixes but nothing trailing. Float parsing
 * also takes a comma as the decimal point and a blank as a digit-group separator. Rounding goes
 * half to even and saturates at the 64-bit limits.
 */
#include "core/Numbers.h"
#include "core/Error.h"

#include <gtest/gtest.h>
#include <limits>

using namespace bw::numbers;

// Trailing blanks, decimals, an overflow by one (2147483648) and full-width digits all fail, while
// "$FF" and "0x10" are read as hex.
TEST(Numbers, IntegerParsingFollowsThePlatform) {
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    } cases[] = {
        {"1001", 1001},
        {"  22", 22},
        {"-5", -5},
        {"+7", 7},
        {"$FF", 255},
        {"0x10", 16},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"2147483648", {}},
        {"", {}},
        {" ", {}},
        {"12 ", {}},
        {"1.5", {}},
        {"abc", {}},
        {"-", {}},
        {"99999999999999999999", {}},
        {"１２", {}}, // full-width digits are not digits
    };
    for (const Case& c : cases)
        EXPECT_EQ(tryParseInt(QString::fromUtf8(c.text)), c.value) << c.text;
}

// FAIL() is only reached if strToInt returns, so the test checks the exact message text, and it
// also checks that an empty string throws.
TEST(Numbers, StrToIntThrowsThePlatformMessage) {
    try {
        strToInt(QStringLiteral("abc"));
        FAIL();
    } catch (const bw::ConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'abc' is not a valid integer value"));
    }
    EXPECT_THROW(strToInt(QString()), bw::ConvertError);
}

// The binary error of 0.1 + 0.2 does not show in the output, large and small magnitudes switch to
// an exponent written with a capital E, and whole numbers drop the point.
TEST(Numbers, FloatFormatting) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {4.5, "4.5"},       {302.36220472, "302.36220472"}, {0, "0"},     {-1.25, "-1.25"},
        {1e20, "1E20"},     {339.401794, "339.401794"},     {100, "100"}, {0.1 + 0.2, "0.3"},
        {1.5e-7, "1.5E-7"}, {0.00012, "0.00012"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatFloat(c.value), QString::fromLatin1(c.text)) << c.text;
}

// A comma counts as the decimal point and a blank between digits is ignored, but inf and nan are
// refused; halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
TEST(Numbers, FloatParsingAndRounding) {
    EXPECT_EQ(tryParseFloat(QStringLiteral("4,5")), 4.5);
    EXPECT_EQ(tryParseFloat(QStringLiteral(" 4.5 ")), 4.5);
    EXPECT_EQ(tryParseFloat(QStringLiteral("1 000")), 1000);
    EXPECT_FALSE(tryParseFloat(QStringLiteral("inf")));
    EXPECT_FALSE(tryParseFloat(QStringLiteral("nan")));
    EXPECT_FALSE(tryParseFloat(QStringLiteral("")));
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(roundHalfEven(-2.5), -2);
    // Out of the 64-bit range it saturates instead of overflowing (a value the fuzzer found).
    EXPECT_EQ(roundHalfEven(1e64), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(roundHalfEven(-1e64), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(roundHalfEven(std::nan("")), 0);
    // sameLength accepts a difference of 0.00009 but not one of 0.00011.
    EXPECT_TRUE(sameLength(1.0, 1.00009));
    EXPECT_FALSE(sameLength(1.0, 1.00011));
}

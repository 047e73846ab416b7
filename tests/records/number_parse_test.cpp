// The decimal reader of the tables: the form of the data files' numbers (E or D exponents) read as
// a double, and nothing else: no nan, inf or hex, which a C reader would take.
#include "records/number_parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace radon {
namespace {

struct Decimal {
    std::string text;
    std::optional<double> value;
};

TEST(DecimalReader, ReadsTheFormOfTheDataFilesAndNothingElse) {
    const Decimal decimals[] = {
        {"1.245D2", 124.5},
        {"1.245d2", 124.5},
        {"1.245E2", 124.5},
        {"-2.5e-1", -0.25},
        {"+12", 12},
        {".5", 0.5},
        {"5.", 5},
        {"0.1", 0.1},
        {"6e-07", 6e-07},
        {"1.7976931348623157E308", 1.7976931348623157e308},
        {"-0", -0.0},
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"infinity", std::nullopt},
        {"0x2E", std::nullopt},
        {"0X1p3", std::nullopt},
        {"", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1e", std::nullopt},
        {"1D+", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"1,5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"--1", std::nullopt},
        {"e5", std::nullopt},
        {"1e999", std::nullopt},
        {"-1D400", std::nullopt},
        {"1e-999", std::nullopt},
    };
    for (const Decimal& d : decimals) {
        SCOPED_TRACE("'" + d.text + "'");
        const std::optional<double> read = parseDecimal(d.text);
        ASSERT_EQ(read.has_value(), d.value.has_value());
        if (read) {
            EXPECT_EQ(*read, *d.value);
            EXPECT_EQ(std::signbit(*read), std::signbit(*d.value));
        }
        // The same form as the single-precision reader's, apart from the range of the type.
        if (parseNumber(d.text)) {
            EXPECT_TRUE(read.has_value());
        }
    }
}

}  // namespace
}  // namespace radon

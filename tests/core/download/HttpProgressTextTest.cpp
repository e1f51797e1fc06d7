/*
 * Pins down how download sizes and HTTP progress become text in a given number format. sizeText
 * steps from bytes to KB, MB and GB by 1024. It shows two decimals below 10, one below 100 and
 * none above, with the locale's decimal and grouping marks. httpProgressText pairs a whole percent
 * with the total's size text and a bar position. Each table row is checked in an English and a
 * Spanish format.
 */
#include "download/HttpProgressText.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct SizeCase {
    const char *name;
    // Byte count; the rows run from zero up to the largest qint64.
    qint64 bytes;
    QString english;
    QString spanish;
};

// Cases print as their names in test listings.
void PrintTo(const SizeCase &row, std::ostream *out)
{
    *out << row.name;
}

class SizeTextTable : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeTextTable, InTheUsersNumberFormat)
{
    // Locale names appear with both underscore and hyphen across these tests, and each form is
    // expected to give the same format.
    EXPECT_EQ(sizeText(GetParam().bytes, NumberFormat::named(u"en_US"_qs)), GetParam().english);
    EXPECT_EQ(sizeText(GetParam().bytes, NumberFormat::named(u"es-ES"_qs)), GetParam().spanish);
}

// Binary steps: each unit in the expected texts is 1024 of the one below.
constexpr qint64 KiB = 1024;
constexpr qint64 MiB = KiB * 1024;
constexpr qint64 GiB = MiB * 1024;

// 1152 bytes is 1.125 KB and shows as 1.13, the half rounded away from zero. 1048575 bytes is
// 1023.999 KB, which rounds to 1,024 KB rather than moving up to MB. The largest qint64 divided by
// 1024³ rounds to 8,589,934,592 GB.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SizeTextTable,
    ::testing::Values(
        SizeCase{"zero", 0, u"0 bytes"_qs, u"0 bytes"_qs},
        SizeCase{"bytes", 512, u"512 bytes"_qs, u"512 bytes"_qs},
        SizeCase{"four_digit_bytes_grouped", 1023, u"1,023 bytes"_qs, u"1.023 bytes"_qs},
        SizeCase{"one_kilobyte", 1024, u"1.00 KB"_qs, u"1,00 KB"_qs},
        SizeCase{"kilobytes_two_decimals", 1536, u"1.50 KB"_qs, u"1,50 KB"_qs},
        SizeCase{"half_rounds_away_from_zero", 1152, u"1.13 KB"_qs, u"1,13 KB"_qs},
        SizeCase{"kilobytes_one_decimal", 10 * KiB + 51, u"10.0 KB"_qs, u"10,0 KB"_qs},
        SizeCase{"kilobytes_no_decimals", 153600, u"150 KB"_qs, u"150 KB"_qs},
        SizeCase{"kilobytes_grouped", MiB - 1, u"1,024 KB"_qs, u"1.024 KB"_qs},
        SizeCase{"one_megabyte", MiB, u"1.00 MB"_qs, u"1,00 MB"_qs},
        SizeCase{"ten_megabytes", 10 * MiB, u"10.0 MB"_qs, u"10,0 MB"_qs},
        SizeCase{"hundred_megabytes", 104857600, u"100 MB"_qs, u"100 MB"_qs},
        SizeCase{"one_gigabyte", GiB, u"1.00 GB"_qs, u"1,00 GB"_qs},
        SizeCase{"above_four_gibibytes", 4 * GiB + 512 * MiB, u"4.50 GB"_qs, u"4,50 GB"_qs},
        SizeCase{"tens_of_gigabytes", 37 * GiB + 300 * MiB, u"37.3 GB"_qs, u"37,3 GB"_qs},
        SizeCase{"thousands_of_gigabytes", 1288490188800, u"1,200 GB"_qs, u"1.200 GB"_qs},
        SizeCase{"largest_count", std::numeric_limits<qint64>::max(), u"8,589,934,592 GB"_qs, u"8.589.934.592 GB"_qs}),
    [](const auto &param) { return std::string(param.param.name); });

// formatNumber first reduces the value to 15 significant digits, then rounds at the given decimals
// with halves away from zero: 2.5 gives 3, and 999999.5 gives 1,000,000 with grouping.
TEST(NumberText, FifteenSignificantDigitsThenHalfAwayFromZero)
{
    const NumberFormat english = NumberFormat::named(u"en_US"_qs);
    EXPECT_EQ(formatNumber(2.5, 0, english), u"3"_qs);
    EXPECT_EQ(formatNumber(0.125, 2, english), u"0.13"_qs);
    EXPECT_EQ(formatNumber(9.995, 2, english), u"10.00"_qs); // stored just below 9.995, which 15 digits restore
    EXPECT_EQ(formatNumber(999999.5, 0, english), u"1,000,000"_qs);
    EXPECT_EQ(formatNumber(-1234.5, 1, english), u"-1,234.5"_qs);
    // A value below the last shown decimal gives zeros, not an empty or shortened text.
    EXPECT_EQ(formatNumber(0.0004, 2, english), u"0.00"_qs);
    EXPECT_EQ(formatNumber(1234567.891, 2, NumberFormat::named(u"es_ES"_qs)), u"1.234.567,89"_qs);
}

struct ProgressCase {
    const char *name;
    qint64 total;
    // Bytes read so far, which may exceed the total, as the last row shows.
    qint64 readed;
    // Expected bar position, from 0 to 100.
    int bar;
    QString english;
    QString spanish;
};

// Cases print as their names in test listings.
void PrintTo(const ProgressCase &row, std::ostream *out)
{
    *out << row.name;
}

class HttpProgressTable : public ::testing::TestWithParam<ProgressCase> {};

// Unlike formatNumber, the percent rounds half to even: 5 of 1000 is 0.5% and shows 0, 15 of 1000
// is 1.5% and shows 2, and 25 of 1000 is 2.5% and also shows 2.
TEST_P(HttpProgressTable, PercentRoundedHalfToEven)
{
    const ProgressCase &row = GetParam();
    const auto english = httpProgressText(row.total, row.readed, NumberFormat::named(u"en-US"_qs));
    const auto spanish = httpProgressText(row.total, row.readed, NumberFormat::named(u"es_ES"_qs));
    // ASSERT rather than EXPECT, because the lines below dereference both results.
    ASSERT_TRUE(english && spanish);
    EXPECT_EQ(english->barPosition, row.bar);
    EXPECT_EQ(english->detail, row.english);
    EXPECT_EQ(spanish->detail, row.spanish);
}

// 1 of 8 bytes is 12.5% and gives 12, and 1 GiB of 200 GiB is 0.5% and gives 0. 1500 of 1000 shows
// 150% while the bar stays at 100. 5000 bytes is 4.8828 KB and shows as 4.88 KB.
INSTANTIATE_TEST_SUITE_P(
    Percents, HttpProgressTable,
    ::testing::Values(
        ProgressCase{"half_of_ten_megabytes", 10485760, 5242880, 50, u"50% of 10.0 MB"_qs, u"50% of 10,0 MB"_qs},
        ProgressCase{"half_percent_to_zero", 1000, 5, 0, u"0% of 1,000 bytes"_qs, u"0% of 1.000 bytes"_qs},
        ProgressCase{"one_and_a_half_to_two", 1000, 15, 2, u"2% of 1,000 bytes"_qs, u"2% of 1.000 bytes"_qs},
        ProgressCase{"two_and_a_half_to_two", 1000, 25, 2, u"2% of 1,000 bytes"_qs, u"2% of 1.000 bytes"_qs},
        ProgressCase{"four_and_a_half_to_four", 200, 9, 4, u"4% of 200 bytes"_qs, u"4% of 200 bytes"_qs},
        ProgressCase{"twelve_and_a_half_to_twelve", 8, 1, 12, u"12% of 8 bytes"_qs, u"12% of 8 bytes"_qs},
        ProgressCase{"above_four_gibibytes", 6 * GiB, 3 * GiB, 50, u"50% of 6.00 GB"_qs, u"50% of 6,00 GB"_qs},
        ProgressCase{"huge_total_half_step", 200 * GiB, 1 * GiB, 0, u"0% of 200 GB"_qs, u"0% of 200 GB"_qs},
        ProgressCase{"complete", 5000, 5000, 100, u"100% of 4.88 KB"_qs, u"100% of 4,88 KB"_qs},
        ProgressCase{"more_than_announced_keeps_bar_full", 1000, 1500, 100, u"150% of 1,000 bytes"_qs,
                     u"150% of 1.000 bytes"_qs}),
    [](const auto &param) { return std::string(param.param.name); });

// A total of zero means no size was announced; the result is empty, whatever the bytes read.
TEST(HttpProgress, NoAnnouncedSizeLeavesTheDisplayUnchanged)
{
    EXPECT_FALSE(httpProgressText(0, 4096, NumberFormat::named(u"en_US"_qs)).has_value());
}

} // namespace

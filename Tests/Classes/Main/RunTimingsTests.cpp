/*
 * Checks the percentile function on fixed tables, then the text RunTimings prints to an in-memory
 * stream. The printed phases and frame figures are real timings, so the second test compares their
 * format and order and not exact values.
 */
#include "Classes/Main/RunTimings.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

TEST(RunTimings, TheNearestRankPercentileOfATable)
{
    // The rank is percent / 100 * count rounded up, and at least 1. Four values at 50 give rank 2,
    // so 2.0 and not the mean 2.5; 20 values at 96 give 19.2, so rank 20 and 200. An empty table
    // gives 0.
    const struct { std::vector<double> values; double percent; double expected; } cases[] = {
        { {}, 50.0, 0.0 },
        { { 7.0 }, 95.0, 7.0 },
        { { 3.0, 1.0, 2.0 }, 0.0, 1.0 },
        { { 3.0, 1.0, 2.0 }, 50.0, 2.0 },
        { { 4.0, 1.0, 3.0, 2.0 }, 50.0, 2.0 },
        { { 4.0, 1.0, 3.0, 2.0 }, 100.0, 4.0 },
        // 20 values: the 95th percentile is the 19th smallest, not the largest.
        { { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 200 }, 95.0, 19.0 },
        { { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 200 }, 96.0, 200.0 },
    };
    for (const auto& c : cases)
    {
        std::vector<double> values = c.values;
        EXPECT_EQ(c.expected, Nerra::NearestRankPercentile(values, c.percent)) << c.values.size() << " at " << c.percent;
    }
}

TEST(RunTimings, ThePhasesCountFromTheProcessStartAndTheSummaryOrdersItsFigures)
{
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    ASSERT_NE(nullptr, out);
    {
        // Four begins bound three whole frames, the same number as the 3 passed here.
        Nerra::RunTimings timings(out, 3);
        timings.Phase("a phase");
        timings.Phase("a later phase");
        timings.PrintFrameSummary();
        for (int frame = 0; frame < 4; ++frame)
        {
            timings.FrameBegins();
            // volatile keeps the compiler from dropping the loop, which has to use CPU time.
            volatile double sink = 0.0;
            for (int i = 0; i < 100000 * (frame + 1); ++i)
                sink = sink + i;
        }
        EXPECT_EQ(3u, timings.FramesMeasured());
        timings.PrintFrameSummary();
    }
    // Closing the stream brings text and size up to date; the buffer is then the caller's to free.
    std::fclose(out);
    const std::string printed(text, size);
    std::free(text);

    std::smatch match;
    const std::regex phases("Timings: a phase: ([0-9.]+) ms since the process started\n"
                            "Timings: a later phase: ([0-9.]+) ms since the process started\n");
    ASSERT_TRUE(std::regex_search(printed, match, phases)) << printed;
    const double first = std::stod(match[1]), second = std::stod(match[2]);
    // The test process has run for a while, not for longer than a day.
    EXPECT_GT(first, 0.0);
    EXPECT_LT(first, 86400000.0);
    EXPECT_LE(first, second);

    EXPECT_NE(std::string::npos, printed.find("Timings: 0 frames: CPU ms min 0.00 median 0.00 p95 0.00 max 0.00;")) << printed;
    const std::regex summary("Timings: 3 frames: CPU ms min ([0-9.]+) median ([0-9.]+) p95 ([0-9.]+) max ([0-9.]+); "
                             "wall ms min ([0-9.]+) median ([0-9.]+) p95 ([0-9.]+) max ([0-9.]+)\n");
    ASSERT_TRUE(std::regex_search(printed, match, summary)) << printed;
    // Groups 1 to 4 are CPU figures and 5 to 8 wall figures; group 4 is not compared with group 5.
    for (int start : { 1, 5 })
    {
        for (int i = start; i < start + 3; ++i)
            EXPECT_LE(std::stod(match[i]), std::stod(match[i + 1])) << printed;
    }
    // The busy loops took CPU time.
    EXPECT_GT(std::stod(match[4]), 0.0) << printed;
}

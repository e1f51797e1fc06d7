#pragma once

#include <algorithm>
#include <vector>

// The middle value of a benchmark's rounds (the mean of the two middle ones for an even count),
// which one disturbed round on a shared machine does not move.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

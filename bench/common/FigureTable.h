#pragma once

// The table a probe prints: the median and the worst run of each figure against its goal.

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace probe {

// "12.5 ms".
std::string WithUnit(double value, int decimals, const char* unit);

double Median(std::vector<double> values);

// One figure of a run, its unit and the goal it must not exceed.
template <typename TFigures> struct TFigureRow
{
    const char* name;
    double TFigures::*value;
    const char* unit;
    int decimals;
    double goal;
};

// Prints one row: its values over the runs, the goal (0: none, shown for information) and how
// many runs missed it, then the note, if any.
void PrintRow(const char* name, const std::vector<double>& values, const char* unit, int decimals,
              double goal, const std::string& note = "");

// Every goal is a ceiling, so the worst run is the largest figure.
template <typename TFigures, std::size_t Rows>
void PrintTable(const std::vector<TFigures>& runs, const std::array<TFigureRow<TFigures>, Rows>& rows)
{
    std::printf("\n%-40s %10s %10s %12s\n", "figure", "median", "worst", "goal");
    for (const TFigureRow<TFigures>& row : rows) {
        std::vector<double> values;
        for (const TFigures& run : runs)
            values.push_back(run.*row.value);
        PrintRow(row.name, values, row.unit, row.decimals, row.goal);
    }
}

} // namespace probe

/*
 * Turns the values of one figure over several runs into a printed row with the median, the worst
 * value, the goal and a verdict. The values must not be empty, since both the median and the
 * maximum read an element without checking.
 */
#include "FigureTable.h"

namespace probe {

std::string WithUnit(double value, int decimals, const char* unit)
{
    // Longer text is cut off at 31 characters.
    char text[32];
    std::snprintf(text, sizeof text, "%.*f %s", decimals, value, unit);
    return text;
}

// Sorts its own copy, so the caller's runs keep their order. An even count averages the middle
// two: 1, 2, 3, 10 gives 2.5.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void PrintRow(const char* name, const std::vector<double>& values, const char* unit, int decimals,
              double goal, const std::string& note)
{
    const double worst = *std::max_element(values.begin(), values.end());
    const auto missed =
        std::count_if(values.begin(), values.end(), [&](double value) { return value > goal; });
    // Smaller goals show more decimals: 0.05, 5.0, 16.
    const std::string goalText = goal > 0 ? "<= " + WithUnit(goal,
                                                             goal < 0.1  ? 2
                                                             : goal < 10 ? 1
                                                                         : 0,
                                                             unit)
                                          : "";
    const std::string verdict = goal <= 0     ? ""
                                : missed == 0 ? "met"
                                              : "missed in " + std::to_string(missed) + " of " +
                                                    std::to_string(values.size()) + " runs";
    // Joins verdict and note with a comma only when both exist.
    const std::string remark = note.empty() ? verdict : verdict.empty() ? note : verdict + ", " + note;
    std::printf("%-40s %10s %10s %12s  %s\n", name, WithUnit(Median(values), decimals, unit).c_str(),
                WithUnit(worst, decimals, unit).c_str(), goalText.c_str(), remark.c_str());
}

} // namespace probe

/*
 * Learns about windows by running X command-line tools and searching the text they print.
 */
#include "Windows.h"

#include "Wait.h"

#include <cstdlib>
#include <sstream>

namespace harness {

TGeometry ClientArea(const std::string& window)
{
    // Without usable output, as for a window that is gone, the geometry stays all zeros.
    std::istringstream lines(Output("xwininfo -id " + window + " 2>/dev/null"));
    TGeometry geometry;
    std::string line;
    while (std::getline(lines, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // The number follows the colon, and atoi skips the blanks before it: "Width: 640" gives
        // 640.
        const int value = std::atoi(line.c_str() + colon + 1);
        if (line.find("Absolute upper-left X") != std::string::npos)
            geometry.x = value;
        else if (line.find("Absolute upper-left Y") != std::string::npos)
            geometry.y = value;
        else if (line.find("Width") != std::string::npos)
            geometry.width = value;
        else if (line.find("Height") != std::string::npos)
            geometry.height = value;
    }
    return geometry;
}

bool StartWindowManager(std::optional<TChild>& manager)
{
    manager.emplace(std::vector<std::string>{"openbox", "--sm-disable"});
    // A started process does not manage windows yet, so wmctrl is asked until it names Openbox.
    return manager->Started() &&
           WaitUntil([] { return Output("wmctrl -m 2>/dev/null").find("Openbox") != std::string::npos; }, 5s);
}

} // namespace harness

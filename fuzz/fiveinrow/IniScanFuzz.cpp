// Arbitrary bytes as an oversized settings file: scanning it must never fail, gives only the
// names asked for, and each value it gives reads back unchanged once written as the game
// writes a plain value.
#include "TIniScan.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Escaped(const std::string& value)
{
    std::string text = "\"";
    for (const char c : value) {
        if (c == '\\' || c == '"')
            text += '\\';
        text += c;
    }
    return text + "\"";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> names = {"Skill", "Size", "Skin", "Form", "Music", "Sound", "Lang"};
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& [name, value] : TIniScan::GeneralValues(in, names)) {
        bool asked = false;
        for (const std::string& n : names)
            asked = asked || n == name;
        if (!asked || value.find('\n') != std::string::npos)
            std::abort();
        if (TIniScan::PlainValue(Escaped(value)) != value)
            std::abort();
    }
    return 0;
}

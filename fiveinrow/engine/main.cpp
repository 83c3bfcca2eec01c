// quorrel-engine: Quorrel's opponent as a Gomocup brain on standard input and output.
#include "Brain.h"
#include "Cnst.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#ifndef QUORREL_VERSION
#define QUORREL_VERSION "1.0"
#endif

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: quorrel-engine [--skill 1|2|3|4] [--seed N]\n");
    return 2;
}

// Reads one line of at most Brain::MaxLineLength characters; the rest of a longer line
// is skipped and reported through `overlong`. False at the end of input.
bool ReadLine(std::string& line, bool& overlong)
{
    line.clear();
    overlong = false;
    int c = 0;
    bool any = false;
    while ((c = std::getchar()) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (line.size() < Brain::MaxLineLength + 1)
            line.push_back(static_cast<char>(c));
        else
            overlong = true;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    overlong = overlong || line.size() > Brain::MaxLineLength;
    return any;
}

} // namespace

int main(int argc, char** argv)
{
    int skill = 3;
    std::uint64_t seed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--skill") == 0 && i + 1 < argc) {
            const std::string value = argv[++i];
            if (value != "1" && value != "2" && value != "3" && value != "4")
                return Usage();
            skill = value[0] - '0';
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            const char* value = argv[++i];
            const char* end = value + std::strlen(value);
            // from_chars takes neither a sign nor spaces and reports what does not fit,
            // where strtoull would wrap "-1" and clamp large values without a word.
            const auto [stop, error] = std::from_chars(value, end, seed);
            if (error != std::errc() || stop != end || stop == value) {
                std::fprintf(stderr, "quorrel-engine: --seed must be a whole number from 0 to %llu, not %s\n",
                             static_cast<unsigned long long>(std::numeric_limits<std::uint64_t>::max()),
                             value);
                return 2;
            }
        } else {
            return Usage();
        }
    }
    Cnst::Randomize(seed);

    Brain brain(skill, QUORREL_VERSION);
    std::string line;
    bool overlong = false;
    while (!brain.Finished() && ReadLine(line, overlong)) {
        const auto answers = overlong ? brain.HandleOverlongLine() : brain.Handle(line);
        for (const std::string& answer : answers)
            std::printf("%s\n", answer.c_str());
        std::fflush(stdout);
    }
    return 0;
}

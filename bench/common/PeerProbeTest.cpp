// The peer probe where no peer game is installed: which peer the command line and the
// environment ask for, and a stand-in whose first picture follows windows that are no picture.

#include "PeerProbe.h"

#include "Harness.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

// After the test framework, whose names Xlib's macros (None, Bool) would otherwise replace.
#include "XScreen.h"

namespace {

using namespace harness;
using namespace probe;

constexpr const char* Variable = "PEER_PROBE_TEST_PEER";

struct TLookupCase
{
    const char* name;
    std::optional<std::string> asked; // --peer
    const char* set;                  // the environment variable, when set
    const char* defaultName;
    const char* expectedName; // the program's file name, empty when not measured
    std::size_t expectedWords;
    const char* expectedAbsence;
};

void PrintTo(const TLookupCase& c, std::ostream* out)
{
    *out << c.name;
}

class PeerLookup : public ::testing::TestWithParam<TLookupCase>
{
protected:
    void TearDown() override { unsetenv(Variable); }
};

TEST_P(PeerLookup, TakesTheOptionThenTheVariableThenTheDefault)
{
    const TLookupCase& c = GetParam();
    if (c.set)
        setenv(Variable, c.set, 1);
    else
        unsetenv(Variable);
    const TPeer peer = FindPeer(c.asked, Variable, c.defaultName);
    EXPECT_EQ(peer.Found(), *c.expectedName != '\0');
    EXPECT_EQ(peer.absence, c.expectedAbsence);
    ASSERT_EQ(peer.command.size(), c.expectedWords);
    if (peer.Found()) {
        EXPECT_EQ(peer.name, c.expectedName);
        EXPECT_TRUE(fs::path(peer.command.front()).is_absolute()) << peer.command.front();
        EXPECT_EQ(fs::path(peer.command.front()).filename(), c.expectedName);
    }
}

constexpr const char* NotInstalled =
    "no-such-peer-game is not installed: the ratio to the peer is not measured.";
constexpr const char* NoneAsked = "No peer game asked for: the ratio to the peer is not measured.";

INSTANTIATE_TEST_SUITE_P(
    Asked, PeerLookup,
    ::testing::Values(
        TLookupCase{"DefaultOnThePath", std::nullopt, nullptr, "sh", "sh", 1, ""},
        TLookupCase{"DefaultMissing", std::nullopt, nullptr, "no-such-peer-game", "", 0, NotInstalled},
        TLookupCase{"VariableOverDefault", std::nullopt, "sh -c true", "no-such-peer-game", "sh", 3, ""},
        TLookupCase{"EmptyVariableIgnored", std::nullopt, "", "sh", "sh", 1, ""},
        TLookupCase{"VariableAsksNone", std::nullopt, "none", "sh", "", 0, NoneAsked},
        TLookupCase{"OptionOverVariable", "sh", "none", "no-such-peer-game", "sh", 1, ""},
        TLookupCase{"OptionMissing", "no-such-peer-game", "sh", "sh", "", 0, NotInstalled},
        TLookupCase{"OptionAsksNone", "none", "sh", "sh", "", 0, NoneAsked},
        TLookupCase{"OptionByPath", PEER_STAND_IN " 5", nullptr, "sh", "peer_stand_in", 2, ""}),
    [](const ::testing::TestParamInfo<TLookupCase>& info) { return std::string(info.param.name); });

class PeerStart : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { server.emplace(TScreenSize{}); }
    static void TearDownTestSuite() { server.reset(); }

    static inline std::optional<TVirtualDisplay> server;
};

// The stand-in shows a large black window and a small white one at once, and its large white
// one only after the delay: the probe must wait for that one, and end the stand-in after.
TEST_F(PeerStart, FindsTheFirstPaintedWindowAndEndsThePeer)
{
    ASSERT_TRUE(server && server->name) << "no virtual display";
    TScreen screen(*server->name, "");
    ASSERT_TRUE(screen.Connected());
    std::string failure;
    const std::optional<TPeerStart> start =
        MeasurePeerStart(screen, *server->name, {PEER_STAND_IN, "300"}, {}, failure);
    ASSERT_TRUE(start) << failure;
    EXPECT_EQ(start->width, 320);
    EXPECT_EQ(start->height, 240);
    EXPECT_GT(start->paintedMs, 0);
    // The server takes the windows away once it reads the ended stand-in's connection closed.
    EXPECT_TRUE(WaitUntil([&] { return !screen.AnyPainted(PeerMinimumSide, PeerMinimumSide); }, 5s));
}

TEST_F(PeerStart, TellsAPeerThatEndsBeforeItPaints)
{
    ASSERT_TRUE(server && server->name) << "no virtual display";
    TScreen screen(*server->name, "");
    ASSERT_TRUE(screen.Connected());
    std::string failure;
    EXPECT_FALSE(MeasurePeerStart(screen, *server->name, {"false"}, {}, failure));
    EXPECT_EQ(failure, "it ended (exit code 1) before it painted a window");
}

} // namespace

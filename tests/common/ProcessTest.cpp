// The one way tests and probes start programs: a failed start is told from a program that ended,
// output comes back where it was sent, and ending a child ends everything it started.

#include "Process.h"

#include "Wait.h"

#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

namespace {

using namespace harness;

class ProcessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("harness-test-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    static std::string Read(const fs::path& file)
    {
        std::ifstream in(file);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Whether the process runs: there, and not a zombie left for a parent to collect.
    static bool Alive(pid_t pid)
    {
        const std::string stat = Read("/proc/" + std::to_string(pid) + "/stat");
        const auto nameEnd = stat.rfind(')');
        return nameEnd != std::string::npos && nameEnd + 2 < stat.size() && stat[nameEnd + 2] != 'Z';
    }

    fs::path folder;
};

TEST_F(ProcessTest, AProgramThatCannotStartIsToldFromOneThatEnded)
{
    TChild missing({"/nonexistent/program"});
    EXPECT_FALSE(missing.Started());
    EXPECT_EQ(missing.StartError(), ENOENT);
    EXPECT_EQ(missing.Pid(), -1);

    TChild failing({"/bin/sh", "-c", "exit 3"});
    EXPECT_TRUE(failing.Started());
    EXPECT_EQ(failing.Wait(10s), 3);
}

TEST_F(ProcessTest, OutputErrorsAndEnvironmentGoWhereTheyAreSent)
{
    TChild both({"/bin/sh", "-c", "printf '%s,' \"$HARNESS_WORD\"; printf 'err' >&2"},
                {.environment = {{"HARNESS_WORD", "hello"}},
                 .output = TStream::Capture(),
                 .errors = TStream::Capture()});
    EXPECT_EQ(both.ReadOutput(), "hello,err");
    EXPECT_EQ(both.Wait(10s), 0);

    const fs::path said = folder / "said.txt";
    TChild apart({"/bin/sh", "-c", "printf out; printf err >&2"},
                 {.output = TStream::Capture(), .errors = TStream::File(said)});
    EXPECT_EQ(apart.ReadOutput(), "out");
    EXPECT_EQ(apart.Wait(10s), 0);
    EXPECT_EQ(Read(said), "err");

    EXPECT_EQ(Output("printf 'a b'"), "a b");
    EXPECT_TRUE(Shell("exit 0"));
    EXPECT_FALSE(Shell("exit 1"));
}

// What the child started itself ends with it, also when it does not heed SIGTERM.
TEST_F(ProcessTest, EndingAChildEndsItsWholeGroup)
{
    for (const char* ignore : {"", "trap '' TERM; "}) {
        SCOPED_TRACE(ignore);
        const fs::path pidFile = folder / "grandchild.txt";
        fs::remove(pidFile);
        pid_t grandchild = 0;
        {
            TChild child(
                {"/bin/sh", "-c", std::string(ignore) + "sleep 60 & echo $! >" + pidFile.string() + "; wait"},
                {.endLimit = 200ms});
            ASSERT_TRUE(
                WaitUntil([&] { return std::ifstream(pidFile) >> grandchild && grandchild > 0; }, 10s));
            EXPECT_TRUE(Alive(grandchild));
        }
        EXPECT_TRUE(WaitUntil([&] { return !Alive(grandchild); }, 10s));
    }
}

TEST(WaitUntil, AsksUntilTheConditionHoldsAndAtLeastOnce)
{
    int asked = 0;
    EXPECT_FALSE(WaitUntil([&] { return ++asked < 0; }, 0ms));
    EXPECT_EQ(asked, 1);
    asked = 0;
    EXPECT_TRUE(WaitUntil([&] { return ++asked == 3; }, 10s, 1ms));
    EXPECT_EQ(asked, 3);
}

} // namespace

// One Quorrel per user and display: the first start holds the place, a later one hands its
// request over and ends, and the place is free again the moment its holder has gone.
#include "OSingleInstance.h"

#include <QCoreApplication>
#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using TFields = OSingleInstance::TFields;

// A place of this test's own, never one a game on this machine holds.
std::string TestPlace()
{
    return "example.orbelin.Quorrel.test/" + std::to_string(getpid());
}

TEST(OSingleInstance, ARequestCarriesAnyFileNameAndAMalformedOneIsNone)
{
    const TFields fields = {
        {"raise", ""}, {"open", "/home/a b/x=y\nz.game"}, {"XDG_ACTIVATION_TOKEN", "t:1"}};
    EXPECT_EQ(TInstanceRequest::Decode(TInstanceRequest::Encode(fields)), fields);
    for (const std::string& malformed : {std::string(), std::string("raise"), std::string("=x\0", 3)}) {
        EXPECT_EQ(TInstanceRequest::Decode(malformed), std::nullopt) << malformed;
    }
}

TEST(OSingleInstance, ASecondStartHandsItsRequestToTheFirstAndTheEndedFirstFreesThePlace)
{
    int argc = 1;
    char name[] = "quorrel-instance-test";
    char* argv[] = {name, nullptr};
    const QCoreApplication application(argc, argv);
    const TFields request = {{"raise", ""}, {"open", "/tmp/a.game"}};
    {
        OSingleInstance first(TestPlace(), {});
        ASSERT_EQ(first.Outcome(), OSingleInstance::TOutcome::First);
        TFields taken;
        first.onRequest = [&taken](const TFields& fields) {
            taken = fields;
            return true;
        };
        first.TakeRequests();

        std::atomic<bool> done{false};
        OSingleInstance::TOutcome secondOutcome = OSingleInstance::TOutcome::First;
        std::thread second([&] {
            secondOutcome = OSingleInstance(TestPlace(), request).Outcome();
            done = true;
        });
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        second.join();
        EXPECT_EQ(secondOutcome, OSingleInstance::TOutcome::HandedOver);
        EXPECT_EQ(taken, request);
    }
    EXPECT_EQ(OSingleInstance(TestPlace(), {}).Outcome(), OSingleInstance::TOutcome::First)
        << "no place is left held by a copy that has ended";
}

} // namespace

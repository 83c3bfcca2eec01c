#include "Obitmap.h"
#include "Ograph.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// One thread keeps testing an object it holds while others construct and free objects
// around it, as the engine thread does while dialogs build their scenes.
TEST(LiveObjects, LivenessTestsDoNotRaceWithConstruction)
{
    auto* kept = new OBitmap;
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::thread tester([&] {
        while (!done)
            if (!IsLiveObject(kept))
                ++wrong;
    });
    std::vector<std::thread> builders;
    for (int t = 0; t < 3; ++t)
        builders.emplace_back([] {
            for (int i = 0; i < 2000; ++i) {
                auto* bitmap = new OBitmap;
                bitmap->CreateBlank(2, 2, 24, 0);
                EXPECT_TRUE(IsLiveObject(bitmap));
                EXPECT_TRUE(bitmap->Release());
            }
        });
    for (std::thread& builder : builders)
        builder.join();
    done = true;
    tester.join();
    EXPECT_EQ(wrong, 0);
    const std::size_t before = LiveObjects().Size();
    EXPECT_TRUE(kept->Release());
    EXPECT_EQ(LiveObjects().Size(), before - 1);
}

} // namespace

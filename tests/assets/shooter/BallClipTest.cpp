/*
 * Checks the six ball clips frame by frame: that their scripts carry each animation to the right
 * end frame, and that offsets, sizes and pictures fit together. Ball loads one colour's clip, and
 * TScriptPlayer acts out its scripts, with Show entering a frame and Step following to the next.
 * The remaining tests read the frames directly. The frame numbers are fixed across the tests, so a
 * clip with another layout fails them.
 */
#include "ShooterFiles.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TClipFile Ball(int colour)
{
    return LoadClip("DAT\\Balls\\ball" + std::to_string(colour) + ".dat");
}

// Plays a clip's frame scripts as the game's clips do: showing a frame runs its script,
// each step moves to the next frame unless the clip has stopped.
class TScriptPlayer
{
public:
    // Only a reference is kept, so the clip must outlive the player.
    explicit TScriptPlayer(const TClipFile& clip) : clip(clip) {}

    void Show(int index)
    {
        stopped = false;
        current = index;
        // Without a jump the next frame is the following one, and the last frame wraps round to 0.
        next = (current + 1) % static_cast<int>(clip.frames.size());
        const std::vector<std::int32_t>& script = clip.frames[static_cast<std::size_t>(current)].script;
        for (std::size_t i = 0; i < script.size(); ++i) {
            // Later codes override earlier ones: 1, 3, 13 keeps running and goes to frame 13,
            // while 3, 13, 1 stops.
            if (script[i] == 1) {
                stopped = true;
            } else if ((script[i] == 3 || script[i] == 4) && i + 1 < script.size()) {
                // Moves past the operand so that it isn't read as a code itself: 3, 1 jumps to
                // frame 1 and does not stop. A 3 or 4 with nothing after it is ignored.
                next = script[++i];
                stopped = false;
            } else if (script[i] == 2) {
                // Ends the script at once. Show never clears this flag, so Step does nothing from
                // then on.
                released = true;
                return;
            }
        }
    }
    void Step()
    {
        if (!stopped && !released)
            Show(next);
    }

    int current = 0;
    int next = 0;
    bool stopped = false;
    bool released = false;

private:
    const TClipFile& clip;
};

// Both ends are included.
struct TRun
{
    int start;
    int end;
};

// Each one-shot animation the game starts must run frame by frame to the end frame it
// waits for, and stay there.
const TRun oneShots[] = {{0, 2}, {6, 12}, {19, 22}, {28, 31}, {32, 35}, {36, 39}, {40, 46}};

TEST(BallClip, EveryAnimationRunsFromItsStartFrameToItsEndFrameAndStops)
{
    for (int colour = 0; colour < 6; ++colour) {
        const TClipFile ball = Ball(colour);
        // The longest run ends on frame 46, so at least 47 frames are needed before any is
        // indexed.
        ASSERT_GE(ball.frames.size(), 47u);
        for (const TRun& run : oneShots) {
            TScriptPlayer player(ball);
            player.Show(run.start);
            // For the run 0 to 2 this expects frames 1 and 2. Stopping is checked before each
            // step, so a script that halts early is reported with the frame it halts on.
            for (int expected = run.start + 1; expected <= run.end; ++expected) {
                ASSERT_FALSE(player.stopped) << "colour " << colour << " stops on " << player.current;
                player.Step();
                ASSERT_EQ(player.current, expected) << "colour " << colour << " from " << run.start;
            }
            EXPECT_TRUE(player.stopped) << "colour " << colour << " runs past " << run.end;
            EXPECT_FALSE(player.released);
            // One step too many must change nothing once the clip has stopped.
            player.Step();
            EXPECT_EQ(player.current, run.end);
        }
        // Still frames stay put: at rest, in the launcher, as the preview.
        for (const int still : {3, 23, 27}) {
            TScriptPlayer player(ball);
            player.Show(still);
            player.Step();
            EXPECT_EQ(player.current, still) << "colour " << colour;
        }
    }
}

TEST(BallClip, FlightFramesLoopWithoutStopping)
{
    for (int colour = 0; colour < 6; ++colour) {
        const TClipFile ball = Ball(colour);
        for (const int first : {13, 16}) {
            TScriptPlayer player(ball);
            player.Show(first);
            std::vector<int> seen{player.current};
            // Six steps are two rounds of three frames: from 13 they give 14, 15, 13, 14, 15, 13.
            // The way back needs a jump in the script, since the default would go on to 16.
            for (int i = 0; i < 6; ++i) {
                player.Step();
                seen.push_back(player.current);
            }
            EXPECT_EQ(seen,
                      (std::vector<int>{first, first + 1, first + 2, first, first + 1, first + 2, first}))
                << "colour " << colour;
        }
    }
}

TEST(BallClip, ShiftFramesCarryTheMoveDownOneRow)
{
    for (int colour = 0; colour < 6; ++colour) {
        const TClipFile ball = Ball(colour);
        const auto offset = [&](int frame) {
            const TClipFrame& f = ball.frames[static_cast<std::size_t>(frame)];
            return std::pair{f.x, f.y};
        };
        // Frames 32 to 35 start in place and end half a ball to the right and one ball height, 30,
        // down. Frames 36 to 39 start half a ball to the right and end straight below.
        EXPECT_EQ(offset(32), std::pair(0.0, 0.0));
        EXPECT_EQ(offset(35), std::pair(15.0, 30.0));
        EXPECT_EQ(offset(36), std::pair(15.0, 0.0));
        EXPECT_EQ(offset(39), std::pair(0.0, 30.0));
        for (int frame = 0; frame < 47; ++frame) {
            const TClipFrame& f = ball.frames[static_cast<std::size_t>(frame)];
            EXPECT_EQ(f.image.width, 30) << "frame " << frame;
            EXPECT_EQ(f.image.height, 30) << "frame " << frame;
            if (frame < 32 || frame > 39) {
                EXPECT_EQ(offset(frame), std::pair(0.0, 0.0)) << "frame " << frame;
            }
        }
    }
}

TEST(BallClip, AllColoursShareOneLayoutButLookDifferent)
{
    const TClipFile first = Ball(0);
    for (int colour = 1; colour < 6; ++colour) {
        const TClipFile ball = Ball(colour);
        // Must hold before the loop, which uses one index for both clips.
        ASSERT_EQ(ball.frames.size(), first.frames.size());
        EXPECT_EQ(ball.width, first.width);
        EXPECT_EQ(ball.height, first.height);
        for (std::size_t f = 0; f < ball.frames.size(); ++f) {
            // Equal scripts let the same frame numbers drive every colour.
            EXPECT_EQ(ball.frames[f].script, first.frames[f].script) << "colour " << colour << " frame " << f;
            EXPECT_EQ(ball.frames[f].x, first.frames[f].x);
            EXPECT_EQ(ball.frames[f].y, first.frames[f].y);
        }
        EXPECT_NE(ball.frames[3].image.pixels, first.frames[3].image.pixels);
    }
}

TEST(BallClip, BallsLeaveNothingBehindWhenRemoved)
{
    for (int colour = 0; colour < 6; ++colour) {
        const TClipFile ball = Ball(colour);
        // The last frames of the runs 6 to 12 and 40 to 46. The clip stays on them, so each pixel
        // has to be the transparent key colour.
        for (const int end : {12, 46}) {
            const TImage& image = ball.frames[static_cast<std::size_t>(end)].image;
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x)
                    ASSERT_EQ(image.Pixel(x, y), image.colourKey) << "colour " << colour << " frame " << end;
        }
        // The two removals look different on the way.
        EXPECT_NE(ball.frames[8].image.pixels, ball.frames[42].image.pixels);
    }
}

} // namespace

#pragma once

#include "ClipWriter.h"
#include "Ograph.h"
#include "Owindow.h"
#include "ProgramFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

// Writes resource files below the program folder, where the loaders look for them, and
// opens an 800 x 600 window to put objects in. On tear-down every scene object made by
// a test must have been freed.
class FrameworkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        liveBefore = LiveObjects().Size();
        folderName = "framework-fixtures-" + std::to_string(getpid());
        std::filesystem::create_directories(ProgramFolder() / folderName);
        window = new OWindow(nullptr, {.clientWidth = 800, .clientHeight = 600, .backColour = 0});
    }

    void TearDown() override
    {
        window->Close();
        std::filesystem::remove_all(ProgramFolder() / folderName);
        EXPECT_EQ(LiveObjects().Size(), liveBefore) << "scene objects left alive";
    }

    // The resource name under which the loaders find a file written with these bytes.
    std::string Fixture(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        EXPECT_TRUE(WriteFileBytes(ProgramFolder() / folderName / name, bytes));
        return folderName + "\\" + name;
    }

    // The scene buffer's pixel at (x, y) from the top left, as red * 65536 + green * 256 + blue.
    std::uint32_t ScenePixel(int x, int y) const
    {
        const std::uint8_t* p = window->sceneBuffer.RowFromTop(y) + x * 3;
        return p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
    }

    OWindow* window = nullptr;
    std::size_t liveBefore = 0;
    std::string folderName;
};

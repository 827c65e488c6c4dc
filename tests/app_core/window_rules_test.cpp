#include <gtest/gtest.h>

#include "app/core/window_placement.h"
#include "app/core/window_title.h"

namespace {

using app::WindowBox;

TEST(WindowTitle, NamesTheActiveDocumentByTheLastPartOfItsPath) {
    EXPECT_EQ(app::mainWindowTitle(app::documentTitle("/music/song.mid")), "song.mid - velutto");
    EXPECT_EQ(app::mainWindowTitle(app::documentTitle("song.kar")), "song.kar - velutto");
    EXPECT_EQ(app::mainWindowTitle("Velutto1"), "Velutto1 - velutto");
    EXPECT_EQ(app::mainWindowTitle(""), "velutto");
}

TEST(WindowPlacement, ADocumentWindowIsReadableWhereTheAreaAllowsIt) {
    const struct {
        int width, height;
        WindowBox size;
    } cases[] = {
        {960, 490, {0, 0, 720, 367}},  // three quarters
        {600, 300, {0, 0, 480, 240}},  // not below the readable size
        {300, 200, {0, 0, 300, 200}},  // a small area: all of it
        {0, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::documentWindowSize(c.width, c.height), c.size) << c.width << "x" << c.height;
}

TEST(WindowPlacement, ANewWindowFollowsTheLastAndStaysInsideTheArea) {
    EXPECT_EQ(app::nextWindowPlace(960, 490, std::nullopt, 24), (WindowBox{0, 0, 720, 367}));
    EXPECT_EQ(app::nextWindowPlace(960, 490, WindowBox{24, 24, 720, 367}, 24),
              (WindowBox{48, 48, 720, 367}));
    // One more step would leave the area: back to the corner.
    EXPECT_EQ(app::nextWindowPlace(960, 490, WindowBox{120, 120, 720, 367}, 24),
              (WindowBox{0, 0, 720, 367}));
    // The last one moved away, mostly outside: the next one is not.
    EXPECT_EQ(app::nextWindowPlace(960, 490, WindowBox{900, 400, 720, 367}, 24),
              (WindowBox{0, 0, 720, 367}));
}

TEST(WindowPlacement, CascadeKeepsManyWindowsReadableInsideTheArea) {
    const std::vector<WindowBox> places = app::cascadePlaces(960, 490, 10, 24);
    ASSERT_EQ(places.size(), 10u);
    for (size_t i = 0; i < places.size(); ++i) {
        const WindowBox& box = places[i];
        EXPECT_GE(box.width, app::kReadableWidth) << i;
        EXPECT_GE(box.height, app::kReadableHeight) << i;
        EXPECT_GE(box.x, 0) << i;
        EXPECT_LE(box.x + box.width, 960) << i;
        EXPECT_LE(box.y + box.height, 490) << i;
        // Each title bar shows below the one before, until the row starts again.
        if (i > 0 && box.x != 0) {
            EXPECT_EQ(box.y, places[i - 1].y + 24) << i;
        }
    }
    EXPECT_EQ(places[5].x, 120);
    EXPECT_EQ(places[6].x, 0);
}

}  // namespace

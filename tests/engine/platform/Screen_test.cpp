/*
 * Checks how the process-wide Screen state follows requests: with no driver a request is stored
 * directly, with one it goes to the driver, whose reports become the state. Since the tests share
 * that state, the fixture puts it back after each one.
 */
#include <gtest/gtest.h>

#include "engine/platform/Screen.h"

namespace engine {
namespace screen_test {
namespace {

// Records what the window was asked to do and reports the result back, as a window does.
class FakeDriver : public ScreenDriver {
  public:
    void ApplyResolution(int width, int height, bool fullScreen) override {
        ++applied;
        Screen::ReportSize(width, height);
        Screen::ReportFullScreen(fullScreen);
    }
    std::vector<Resolution> AvailableResolutions() const override {
        return {{1920, 1080}, {1280, 720}};
    }
    int applied = 0;
};

class ScreenTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // A driver local to the test body is already destroyed by now, so the pointer to it has to
        // go.
        Screen::SetDriver(nullptr);
        Screen::ReportSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
        Screen::ReportFullScreen(false);
    }
};

TEST_F(ScreenTest, WithoutAWindowChangesAreKept) {
    // Holds only while the defaults are in place, which is why teardown reports them again.
    EXPECT_EQ(Screen::Width(), 540);
    EXPECT_EQ(Screen::Height(), 960);
    Screen::SetResolution(1280, 720, true);
    EXPECT_EQ(Screen::Width(), 1280);
    EXPECT_EQ(Screen::Height(), 720);
    EXPECT_TRUE(Screen::FullScreen());
    EXPECT_EQ(Screen::Resolutions(), (std::vector<Resolution>{{1280, 720}}));
    Screen::SetFullScreen(false);
    EXPECT_FALSE(Screen::FullScreen());
    EXPECT_EQ(Screen::Width(), 1280);
}

TEST_F(ScreenTest, WithAWindowTheDriverCarriesChangesOut) {
    FakeDriver driver;
    Screen::SetDriver(&driver);
    // This size is not in the driver's list and still goes through: the list does not restrict
    // requests.
    Screen::SetResolution(2560, 1440, false);
    EXPECT_EQ(driver.applied, 1);
    EXPECT_EQ(Screen::Width(), 2560);
    Screen::SetFullScreen(true);
    EXPECT_EQ(driver.applied, 2);
    EXPECT_TRUE(Screen::FullScreen());
    // The fake reports whatever size it is given, so 1440 here shows that SetFullScreen passed the
    // current size along.
    EXPECT_EQ(Screen::Height(), 1440);
    EXPECT_EQ(Screen::Resolutions().size(), 2u);
}

TEST_F(ScreenTest, SizesBelowOnePixelAreRaisedToOne) {
    Screen::SetResolution(0, -5, false);
    EXPECT_EQ(Screen::Width(), 1);
    EXPECT_EQ(Screen::Height(), 1);
}

}  // namespace
}  // namespace screen_test
}  // namespace engine

// The soak's probe against windows of known behaviour on a virtual display: it must catch a
// window that does not draw after an Expose or does not answer a ping, and must not blame a
// window of which nothing shows.

#include "Harness.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

// After the test framework, whose names Xlib's macros (None, Bool) would otherwise replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using namespace harness;

enum class TPlace
{
    Alone,
    CoveredWhole,
    HalfCovered,
    OffScreen
};

struct TCase
{
    const char* name;
    bool draws;     // fills itself again on every Expose
    bool listsPing; // offers _NET_WM_PING in WM_PROTOCOLS
    bool answersPing;
    TPlace place;
    int expected; // the probe's exit code
};

void PrintTo(const TCase& c, std::ostream* out)
{
    *out << c.name;
}

class SoakProbe : public ::testing::TestWithParam<TCase>
{
protected:
    static void SetUpTestSuite() { screen.emplace(TScreenSize{640, 480}); }
    static void TearDownTestSuite() { screen.reset(); }

    static inline std::optional<TVirtualDisplay> screen;
};

// A window with no background, so that only its own drawing changes it.
Window MakeWindow(Display* display, int x, int y, int width, int height)
{
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixmap = None;
    attributes.event_mask = ExposureMask;
    const Window window =
        XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixmap | CWEventMask, &attributes);
    XMapWindow(display, window);
    return window;
}

TEST_P(SoakProbe, TellsAnsweringFromHungWindows)
{
    ASSERT_TRUE(screen && screen->name) << "no virtual display";
    const TCase& c = GetParam();
    Display* const display = XOpenDisplay(screen->name->c_str());
    ASSERT_NE(display, nullptr);

    const int x = c.place == TPlace::OffScreen ? 700 : 100;
    const Window probed = MakeWindow(display, x, 100, 200, 150);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    if (c.listsPing)
        XSetWMProtocols(display, probed, &ping, 1);
    if (c.place == TPlace::CoveredWhole)
        MakeWindow(display, 90, 90, 220, 170);
    else if (c.place == TPlace::HalfCovered)
        MakeWindow(display, 200, 90, 200, 170);
    XSync(display, False);

    const GC gc = XCreateGC(display, probed, 0, nullptr);
    XSetForeground(display, gc, 0x3366CC);
    TChild probe({SOAK_PROBE, std::to_string(probed)});
    std::optional<int> code;
    while (!(code = probe.Wait(10ms))) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == Expose && event.xexpose.window == probed && c.draws) {
                XFillRectangle(display, probed, gc, 0, 0, 200, 150);
            } else if (event.type == ClientMessage && event.xclient.message_type == protocols &&
                       static_cast<Atom>(event.xclient.data.l[0]) == ping && c.answersPing) {
                XEvent answer = event;
                answer.xclient.window = DefaultRootWindow(display);
                XSendEvent(display, answer.xclient.window, False,
                           SubstructureNotifyMask | SubstructureRedirectMask, &answer);
            }
        }
        XFlush(display);
    }
    XFreeGC(display, gc);
    XCloseDisplay(display);
    EXPECT_EQ(*code, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, SoakProbe,
    ::testing::Values(TCase{"DrawsAgain", true, false, false, TPlace::Alone, 0},
                      TCase{"NeverDraws", false, false, false, TPlace::Alone, 1},
                      TCase{"NeverDrawsButIsCoveredWhole", false, false, false, TPlace::CoveredWhole, 0},
                      TCase{"NeverDrawsAndHalfShows", false, false, false, TPlace::HalfCovered, 1},
                      TCase{"NeverDrawsButIsOffTheScreen", false, false, false, TPlace::OffScreen, 0},
                      TCase{"AnswersThePingAndDraws", true, true, true, TPlace::Alone, 0},
                      TCase{"DrawsButIgnoresThePing", true, true, false, TPlace::Alone, 1}),
    [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.name); });

} // namespace

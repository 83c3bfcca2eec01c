#include "XErrorFilter.h"

// Before the X headers, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>
// A comment of its own keeps the sorting of includes from moving them ahead of it.
#include <X11/X.h>
#include <X11/Xproto.h>

namespace {

// The errors of requests that may reach the server after the window manager hid or closed
// their window pass; any other error still ends the program as Xlib's default does.
TEST(XErrorFilter, OnlyErrorsOfAWindowThatJustWentPass)
{
    const struct
    {
        int error;
        int request;
        bool harmless;
    } cases[] = {
        {BadWindow, X_SendEvent, true},        {BadWindow, X_ChangeProperty, true},
        {BadWindow, X_SetInputFocus, true},    {BadMatch, X_SetInputFocus, true},
        {BadMatch, X_ChangeProperty, false},   {BadMatch, X_ConfigureWindow, false},
        {BadWindow, X_ConfigureWindow, false}, {BadValue, X_SetInputFocus, false},
        {BadAlloc, X_PutImage, false},         {BadDrawable, X_SendEvent, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsHarmlessXError(c.error, c.request), c.harmless) << c.error << " on request " << c.request;
}

} // namespace

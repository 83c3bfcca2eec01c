#pragma once

#include "Owindow.h"

// A small window for one input, closed when it goes out of scope.
class FuzzWindow
{
public:
    FuzzWindow()
    {
        window = new OWindow(nullptr, {.clientWidth = 64, .clientHeight = 48});
        window->Create();
    }
    ~FuzzWindow() { window->Close(); }
    FuzzWindow(const FuzzWindow&) = delete;
    FuzzWindow& operator=(const FuzzWindow&) = delete;

    OWindow* window;
};

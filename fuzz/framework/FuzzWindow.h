#pragma once

#include "Owindow.h"

// A small window for one input, closed when it goes out of scope.
class FuzzWindow
{
public:
    FuzzWindow()
    {
        NextClientWidth = 64;
        NextClientHeight = 48;
        window = new OWindow(nullptr);
        window->Create();
    }
    ~FuzzWindow() { window->Close(); }
    FuzzWindow(const FuzzWindow&) = delete;
    FuzzWindow& operator=(const FuzzWindow&) = delete;

    OWindow* window;
};

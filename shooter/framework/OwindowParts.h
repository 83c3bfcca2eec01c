#pragma once

// What the files of OWindow share, and nothing outside them includes: Owindow.cpp (a
// window's life, its scene objects and its window of the platform), OwindowEngine.cpp
// (the engine thread), OwindowInput.cpp (messages and input routing), OwindowCompose.cpp
// (the compositor: changes, dirty rectangles, repainting and presentation) and
// OwindowBlit.cpp (the software blitter and text drawing into the target buffer).

#include "Owindow.h"
#include "PlatformTypes.h"

#include <chrono>
#include <vector>

namespace WindowParts {

// Every successfully constructed window, in creation order (EngineLock held).
std::vector<OWindow*>& WindowList();

// The engine thread. The first thread that constructs a window is the main thread.
void NoteMainThread();
bool OnMainThread();
void StartEngine();
// Tells the thread to stop and waits for it at most timeout.
void StopEngine(std::chrono::milliseconds timeout);
// Ends the thread's sleep, if it sleeps, and has it tick at once.
void WakeEngine();
bool EngineRunning();
// The windows the engine thread ticks (EngineLock held).
void AddTicked(OWindow* window);
void RemoveTicked(OWindow* window);

// A scene buffer as the platform takes it.
TPixelBuffer View(TSceneBuffer& buffer);

} // namespace WindowParts

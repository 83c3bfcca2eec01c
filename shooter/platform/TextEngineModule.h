#pragma once

class TTextEngine;

// The module that holds the game's rasteriser and its font libraries, and its one entry:
// a new engine, owned by the caller, its code in the module (which must stay loaded).
inline constexpr const char* TextModuleName = "drizzlewick-text.so";
inline constexpr const char* NewTextEngineName = "DrizzlewickNewTextEngine";
extern "C" TTextEngine* DrizzlewickNewTextEngine();
using TNewTextEngine = TTextEngine* (*)();

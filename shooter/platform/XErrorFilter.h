#pragma once

// On X11, SDL may still address a window that has just gone: it wakes its event wait by
// sending an event to a window over a second connection, whose request can reach the
// server after the window was destroyed over the first, and it answers a clipboard
// request to the window that asked, which may be gone too. Xlib's default reaction to the
// resulting BadWindow error is to end the program, often only when the connection is
// closed at exit. The same goes for the input focus a window asks for when it is activated:
// the window manager may have minimised or closed it by the time the request arrives
// (BadMatch, BadWindow). This filter lets exactly those errors pass and hands every other error
// to Xlib's default handler. It is installed once, on the main thread, before SDL starts
// its video subsystem: SDL chains its own handler to it and puts it back when it quits,
// so it also covers errors that arrive while SDL closes its connections.
void InstallXErrorFilter();

// Whether an X error with these codes is one of those the filter lets pass.
bool IsHarmlessXError(int errorCode, int requestCode);

// The X server can go away under a running game (the session ends, the server crashes,
// a remote connection drops). Xlib then calls its I/O error handler on whichever thread
// noticed, and ends the program when that handler returns. This handler calls onLost,
// which keeps what the player would lose without touching the window system again, and
// ends the process with exitCode: it never returns to Xlib. Several threads may notice;
// each calls onLost, which must let only one of them keep anything, and the process ends
// with the first that returns. A forked copy of the program (SDL shows its message boxes
// from one) shares the handler but not the game: it just ends. Installed on the main
// thread after SDL has opened its display, so that it takes the place of whatever SDL
// set.
void InstallDisplayLossHandler(void (*onLost)(), int exitCode);

// Whether the display has been lost: nothing may be shown any more.
bool DisplayLost();

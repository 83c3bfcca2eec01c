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

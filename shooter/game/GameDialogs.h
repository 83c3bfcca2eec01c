#pragma once

#include "Wnddialog.h"

class OGameWindow;

// What the play window hears from the dialogs it opens: each callback acts on game while
// it is open and does nothing once it has gone.
TDialogHooks GameDialogHooks(OGameWindow* game);

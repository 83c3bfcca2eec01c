#pragma once

#include <string_view>

// Hands a document or web address to the desktop's default application through
// xdg-open. The address travels as one argument, never through a shell, and the opener
// runs detached: nothing waits for it, and a failure is ignored.
void OpenWithShell(std::string_view address);

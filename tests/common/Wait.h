#pragma once

// Waiting that never hangs: a condition polled until it holds or its time is up, and the
// interrupt of a program that drives others, which ends every wait instead of the program, so
// that its children and folders still go.

#include "Process.h"

#include <functional>

namespace harness {

// From now on SIGINT and SIGTERM only mark this process as interrupted.
void CatchInterrupts();
// Whether SIGINT or SIGTERM came since CatchInterrupts.
bool Interrupted();

// Polls the condition every interval until it holds, for at most the limit; it is asked once
// more when the limit has passed, so a zero limit asks once. False when it never held or an
// interrupt ended the wait.
bool WaitUntil(const std::function<bool()>& condition, Clock::duration limit,
               Clock::duration interval = 50ms);

} // namespace harness

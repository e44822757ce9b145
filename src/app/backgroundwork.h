#pragma once

#include <QtGlobal>
#include <functional>

// Runs a blocking call (a statement on the server) on a thread of its own while the calling
// thread keeps handling its events, so the window paints and its Halt button can be pressed.
// tick runs on the calling thread every tickMs milliseconds with the time spent so far. What the
// work throws is thrown again on the calling thread.
void runWhileHandlingEvents(const std::function<void()>& work,
                            const std::function<void(qint64 elapsedMs)>& tick, int tickMs = 200);

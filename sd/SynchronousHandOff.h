#ifndef VANTOREL_SYNCHRONOUS_HAND_OFF_H
#define VANTOREL_SYNCHRONOUS_HAND_OFF_H

#include <cstddef>
#include <functional>

// Runs `call` on the application's UI thread and returns once it has run there.
//
// On the UI thread the call runs at once. From any other thread it is queued,
// the UI thread is woken, and the calling thread blocks without time limit
// until the UI thread has run it: any event loop on the UI thread runs the
// queued calls, in arrival order, nested loops (modal dialogs, message boxes)
// included. An exception thrown by `call` is thrown again in the calling thread.
//
// The UI thread must therefore never block on a thread that is handing off
// without servicing its event loop. Without an application object there is no
// UI thread to hand to, and the call runs on the calling thread.
void RunOnUIThread(const std::function<void()>& call);

// Calls queued and not yet taken up by the UI thread.
std::size_t PendingUIThreadCalls();

#endif

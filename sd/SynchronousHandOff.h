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
// included, and so does ServeUIThreadCallsUntil. An exception thrown by `call`
// is thrown again in the calling thread.
//
// Before an application object exists there is no UI thread yet and the call
// runs on the calling thread. Once the application object is gone, only the
// former UI thread still runs calls (at once); from any other thread, and when
// the call cannot be posted to the UI thread, RunOnUIThread throws SDError
// without running it.
void RunOnUIThread(const std::function<void()>& call);

// Names a call that RunOnUIThread is running.
using UIThreadCall = const void*;

// The innermost call that RunOnUIThread is running on this thread; null outside any.
UIThreadCall CurrentUIThreadCall();

// Called on the thread running `call`, from inside it: lets the thread that
// handed it off go on at once, as if the call had returned. The call goes on
// running but must no longer use anything of the caller's, its own captures
// included; an exception it throws afterwards is dropped. Returns false,
// doing nothing, when `call` is not running on this thread or no thread waits
// for it (it runs on the thread that made it, or was let go already).
bool ReleaseWaitingCaller(UIThreadCall call);

// Blocks until `done` holds. On the UI thread it runs the calls handed off
// meanwhile, so a thread that hands off while the caller waits for it goes on.
// `done` is tested after every call and whenever WakeUIThreadCallServers is
// called; it must not hand off itself.
void ServeUIThreadCallsUntil(const std::function<bool()>& done);

// Makes every ServeUIThreadCallsUntil test its condition again. Call it after
// changing what the condition reads.
void WakeUIThreadCallServers();

// Calls queued and not yet taken up by the UI thread.
std::size_t PendingUIThreadCalls();

#endif

#ifndef VANTOREL_INTERRUPT_DEFERRAL_H
#define VANTOREL_INTERRUPT_DEFERRAL_H

// Part of the vantorel_output library (no widgets).

#include <csignal>

// Holds back SIGINT, SIGTERM and SIGHUP while it lives, so that work on the
// disk can be finished or undone first: a signal that comes meanwhile is
// noted, and delivered again (to the handler that was there before) when the
// deferral ends; a signal the program ignores stays ignored. The handlers are
// the process's (a signal may reach any thread), so one deferral at a time.
class TInterruptDeferral {
public:
    TInterruptDeferral();
    ~TInterruptDeferral();
    TInterruptDeferral(const TInterruptDeferral&) = delete;
    TInterruptDeferral& operator=(const TInterruptDeferral&) = delete;

    // Whether a signal came since the deferral began.
    bool Interrupted() const;

private:
    static constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction FSaved[sizeof(Signals) / sizeof(Signals[0])] {};
};

#endif

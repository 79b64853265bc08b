#include "InterruptDeferral.h"

#include <iterator>

namespace {

// The signal that came, 0 for none; written by the handler only.
volatile std::sig_atomic_t caughtSignal = 0;

extern "C" void noteSignal(int signal) { caughtSignal = signal; }

} // namespace

TInterruptDeferral::TInterruptDeferral()
{
    caughtSignal = 0;
    struct sigaction noting {};
    noting.sa_handler = noteSignal;
    sigemptyset(&noting.sa_mask);
    noting.sa_flags = SA_RESTART;
    // A signal the program ignores (as under nohup) stays ignored.
    for (size_t i = 0; i < std::size(Signals); ++i)
        if (sigaction(Signals[i], nullptr, &FSaved[i]) == 0 && FSaved[i].sa_handler != SIG_IGN)
            sigaction(Signals[i], &noting, nullptr);
}

TInterruptDeferral::~TInterruptDeferral()
{
    for (size_t i = 0; i < std::size(Signals); ++i)
        sigaction(Signals[i], &FSaved[i], nullptr);
    if (const int signal = caughtSignal) {
        caughtSignal = 0;
        std::raise(signal);
    }
}

bool TInterruptDeferral::Interrupted() const { return caughtSignal != 0; }

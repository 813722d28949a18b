#include "engine/platform/QuitSignals.h"

#include <SDL_hints.h>

#include <csignal>
#include <initializer_list>

namespace engine::QuitSignals {
namespace {

volatile std::sig_atomic_t lastSignal = 0;

void Note(int signal) {
    lastSignal = signal;
}

}  // namespace

void Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    // Restarted system calls: a signal during a store write must not make the write fail.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool Received() {
    return lastSignal != 0;
}

int Last() {
    return lastSignal;
}

}  // namespace engine::QuitSignals

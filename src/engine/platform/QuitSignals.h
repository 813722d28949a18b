#pragma once
// The signals that ask a program to end (SIGTERM from the system or a session manager, SIGINT
// from a terminal, SIGHUP when the terminal or session goes away) end the game the normal way:
// the frame loop stops at the next frame and everything unsaved is saved, as when the window
// closes. Nothing is done inside the handler but noting the signal.
namespace engine::QuitSignals {

// Installs the handlers (once per process); SDL is told to leave these signals alone.
void Install();

// Whether one of those signals arrived since Install.
bool Received();
// The last signal that arrived, or 0.
int Last();

}  // namespace engine::QuitSignals

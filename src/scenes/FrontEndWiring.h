#pragma once
// Front-end wiring that both the menu and the game scene carry, authored once.
class LanguageManager;

namespace FrontEndWiring {

// The back input's handler with the content's action asset. The first scene that brings one
// keeps it for the whole run; a later one destroys itself.
void AddInputHandler();
// The game's font and the four CJK fonts, and the content's languages.
void AssignLanguages(LanguageManager& lm);

}  // namespace FrontEndWiring

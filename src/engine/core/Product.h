#pragma once
// What the program is called. The engine names no product of its own: each executable names
// the game it runs first thing in main, before a window, a store or the lock is opened, and the
// window's title, the usage text, the lock file and the per-user data folder take their names
// from here.
#include <string>

namespace engine {

struct Product {
    // The window's title.
    std::string title;
    // The command the usage text shows, and the lock file's name before ".lock".
    std::string command;
    // The per-user data folder is <the platform's data folder>/<organisation>/<application>/.
    std::string organisation;
    std::string application;
};

void SetProduct(Product product);
// The product named; a program that named none is a programmer error (asserted).
const Product& CurrentProduct();

}  // namespace engine

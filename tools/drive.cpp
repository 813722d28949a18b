// The headless driver program: see tools/driver/Driver.h.
#include <cstdio>
#include <iostream>
#include <string>

#include "driver/Driver.h"
#include "shared/GameProduct.h"

int main(int argc, char** argv) {
    engine::SetProduct(GameProduct());
    torvy::drive::DriverOptions options;
    options.contentDir = TORVY_CONTENT_DIR;
    if (auto error = torvy::drive::ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "drive: %s\n%s", error->c_str(),
                     torvy::drive::DriverUsage("drive").c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(torvy::drive::DriverUsage("drive").c_str(), stdout);
        return 0;
    }
    torvy::drive::Driver driver(options);
    std::string line;
    // The quit request is checked before reading, so after a quit the loop does not wait for
    // another line. End of input ends it too.
    while (!driver.QuitRequested() && std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // Each reply is flushed at once, so that a program talking over a pipe can wait for it
        // before sending its next line.
        std::cout << driver.Handle(line).dump() << '\n' << std::flush;
    }
    return 0;
}

#include "engine/platform/Application.h"

int main(int argc, char** argv) {
    return engine::Application::Main(argc, argv, nullptr);
}

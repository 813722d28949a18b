#include "engine/platform/GlLibraries.h"

#include "engine/platform/RunStats.h"

#if defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#endif

#include "engine/render/ForeignAllocations.h"

namespace engine {
namespace {

#if defined(__linux__)
void Load(bool egl) {
    ForeignAllocations foreign;
    // The handles stay open for the run, as the display library's own do.
    dlopen(egl ? "libEGL.so.1" : "libGL.so.1", RTLD_NOW | RTLD_LOCAL);
    void* vendor = dlopen(egl ? "libEGL_mesa.so.0" : "libGLX_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
    link_map* map = nullptr;
    if (vendor != nullptr && dlinfo(vendor, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr &&
        map->l_name != nullptr && std::getenv("LIBGL_DRIVERS_PATH") == nullptr) {
        // Mesa's drivers are one library under many names, in the dri folder beside Mesa's GL;
        // it opens whichever the display asks for the way it is opened here.
        std::string path = map->l_name;
        path = path.substr(0, path.find_last_of('/') + 1) + "dri/swrast_dri.so";
        if (access(path.c_str(), R_OK) == 0) dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    }
    RunStats::Mark("GL libraries");
}
#endif

}  // namespace

GlLibraryPreload::GlLibraryPreload([[maybe_unused]] bool egl) {
#if defined(__linux__)
    worker_ = std::thread(Load, egl);
#endif
}

void GlLibraryPreload::Wait() {
    if (worker_.joinable()) worker_.join();
}

}  // namespace engine

#pragma once
// Mesa's drivers leak a few hundred bytes at run time from a module they unload before the
// sanitizer's leak check, which no suppression can name. What the GL stack allocates while one
// of these is alive is left out of the check, so our own leaks still fail the sanitizer build.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace engine {

class ForeignAllocations {
  public:
#if defined(__SANITIZE_ADDRESS__)
    ForeignAllocations() {
        __lsan_disable();
    }
    ~ForeignAllocations() {
        __lsan_enable();
    }
#else
    // Not trivial, so a scope holding one does not read as an unused variable.
    ForeignAllocations() {}
    ~ForeignAllocations() {}
#endif
    ForeignAllocations(const ForeignAllocations&) = delete;
    ForeignAllocations& operator=(const ForeignAllocations&) = delete;
};

}  // namespace engine

/*
 * Captures the return addresses of the stack, has the C library describe them and rewrites each
 * description with a readable function name in front.
 */
#include "engine/core/StackTrace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <string_view>

#include <fmt/format.h>

namespace engine {
namespace {

// In a deeper stack the outermost frames are left out.
constexpr int kMaxFrames = 64;

// backtrace_symbols gives "module(mangled+0x1f) [0xaddress]"; put the readable name first.
std::string DescribeFrame(std::string_view symbol) {
    size_t open = symbol.find('(');
    size_t plus = symbol.find('+', open == std::string_view::npos ? 0 : open);
    // Without a name between the bracket and the plus sign, as in "app(+0x1f)", the text is
    // returned unchanged.
    if (open == std::string_view::npos || plus == std::string_view::npos || plus == open + 1) {
        return std::string(symbol);
    }
    std::string mangled(symbol.substr(open + 1, plus - open - 1));
    int status = 0;
    // The demangler allocates its result with malloc, hence free. A name it rejects, such as a
    // plain C one, is shown as it is. "app(_Z3foov+0x1f)" becomes "foo() in app".
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
    std::string_view name =
        status == 0 && demangled ? std::string_view(demangled.get()) : std::string_view(mangled);
    return fmt::format("{} in {}", name, symbol.substr(0, open));
}

}  // namespace

std::string StackTraceText(int skipFrames) {
    void* frames[kMaxFrames];
    int count = backtrace(frames, kMaxFrames);
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count),
                                                         &std::free);
    if (!symbols) return "(stack trace unavailable)\n";
    // Start at our caller's frame, found by its return address: a sanitizer's interceptor may
    // stand between backtrace and this function.
    void* caller = __builtin_return_address(0);
    // Used when the caller's address is not found: frame 0 is then taken to be this function.
    int first = 1;
    for (int i = 0; i < count; ++i) {
        if (frames[i] == caller) {
            first = i;
            break;
        }
    }
    std::string text;
    // A negative skip counts as zero, and one past the end gives empty text.
    for (int i = first + (skipFrames > 0 ? skipFrames : 0); i < count; ++i) {
        text += fmt::format("  at {}\n", DescribeFrame(symbols.get()[i]));
    }
    return text;
}

}  // namespace engine

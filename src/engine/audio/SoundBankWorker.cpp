/*
 * Runs one bank load per path on a thread of its own and hands the result over once. Begin files a
 * future in a map behind a mutex; Take removes it, waits for it and writes its held log lines;
 * Drain empties the map and only waits. No call blocks on a worker while it holds the lock, so a
 * slow bank does not hold up questions about another.
 */
#include "engine/audio/SoundBankWorker.h"

#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/log/Log.h"

namespace engine::SoundBankWorker {
namespace {

struct Rendered {
    SoundBank bank;
    std::vector<LogLine> lines;
};

struct Pending {
    std::mutex mutex;
    std::map<std::string, std::future<Rendered>> banks;
};

Pending& State() {
    static Pending pending;
    return pending;
}

}  // namespace

void Begin(const std::string& path, SoundSamples when) {
    Pending& state = State();
    std::lock_guard lock(state.mutex);
    // Checked before std::async is called: emplace would turn the duplicate away only after a
    // second worker had started.
    if (state.banks.contains(path)) return;
    state.banks.emplace(path, std::async(std::launch::async, [path, when] {
                            Rendered out;
                            LogDeferral defer(out.lines);
                            out.bank = LoadSoundBank(path, when);
                            return out;
                        }));
}

bool Ready(const std::string& path) {
    Pending& state = State();
    std::lock_guard lock(state.mutex);
    auto it = state.banks.find(path);
    return it != state.banks.end() &&
           it->second.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

SoundBank Take(const std::string& path) {
    std::future<Rendered> pending;
    {
        Pending& state = State();
        std::lock_guard lock(state.mutex);
        auto it = state.banks.find(path);
        if (it != state.banks.end()) {
            pending = std::move(it->second);
            state.banks.erase(it);
        }
    }
    if (!pending.valid()) return LoadSoundBank(path, SoundSamples::Later);
    // Also rethrows here whatever the worker threw.
    Rendered rendered = pending.get();
    for (const LogLine& line : rendered.lines) Log::Write(line.level, line.text);
    // A member of a local is not moved by a plain return.
    return std::move(rendered.bank);
}

void Drain() {
    std::map<std::string, std::future<Rendered>> banks;
    {
        Pending& state = State();
        std::lock_guard lock(state.mutex);
        banks.swap(state.banks);
    }
    for (auto& [path, bank] : banks) bank.wait();
}

}  // namespace engine::SoundBankWorker

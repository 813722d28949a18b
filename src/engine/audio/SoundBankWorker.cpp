#include "engine/audio/SoundBankWorker.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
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
    bool samplesWanted = true;
    // The clips handed out, so that their samples can go when no device will play them.
    std::vector<std::weak_ptr<const AudioClip>> taken;
};

void Release(const SoundBank& bank) {
    for (const AudioClipPtr& clip : bank.Clips()) clip->ReleaseSamples();
}

Pending& State() {
    static Pending pending;
    return pending;
}

// Whichever way the program ends through exit (a return from main included), the workers are
// waited for first: exit handlers run before the statics that existed when they were
// registered are torn down, and the log and this state are made before the registration.
void DrainAtExit() {
    static const bool registered = [] {
        { LogCapture bringLogUp; }
        State();
        std::atexit(Drain);
        return true;
    }();
    (void)registered;
}

// The worker's whole job. Nothing it throws leaves it: a failure is one line in the log and a
// game without sounds, never an exception carried to the thread that takes the bank.
Rendered Render(const std::string& path, SoundSamples when) {
    Rendered out;
    LogDeferral defer(out.lines);
    try {
        out.bank = LoadSoundBank(path, when);
    } catch (const std::exception& e) {
        out.bank = SoundBank();
        Log::Error("{0}: the sounds could not be made ({1}); the game has no sounds", path,
                   e.what());
    } catch (...) {
        out.bank = SoundBank();
        Log::Error("{0}: the sounds could not be made; the game has no sounds", path);
    }
    return out;
}

}  // namespace

void Begin(const std::string& path, SoundSamples when) {
    DrainAtExit();
    Pending& state = State();
    std::lock_guard lock(state.mutex);
    if (state.banks.contains(path)) return;
    try {
        state.banks.emplace(path, std::async(std::launch::async, Render, path, when));
    } catch (const std::system_error& e) {
        // No thread to spare: Take reads the bank in place.
        Log::Warning("The sounds are made without a worker ({0})", e.what());
    }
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
    Rendered rendered = pending.valid() ? pending.get() : Render(path, SoundSamples::Later);
    for (const LogLine& line : rendered.lines) Log::Write(line.level, line.text);
    Pending& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.samplesWanted) {
        Release(rendered.bank);
    } else {
        std::erase_if(state.taken, [](const auto& clip) { return clip.expired(); });
        for (const AudioClipPtr& clip : rendered.bank.Clips()) state.taken.push_back(clip);
    }
    return std::move(rendered.bank);
}

void SetSamplesWanted(bool wanted) {
    Pending& state = State();
    std::lock_guard lock(state.mutex);
    state.samplesWanted = wanted;
    if (wanted) return;
    for (const auto& held : state.taken) {
        if (AudioClipPtr clip = held.lock()) clip->ReleaseSamples();
    }
    state.taken.clear();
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

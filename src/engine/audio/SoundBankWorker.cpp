#include "engine/audio/SoundBankWorker.h"

#include <chrono>
#include <future>
#include <map>
#include <memory>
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

}  // namespace

void Begin(const std::string& path, SoundSamples when) {
    Pending& state = State();
    std::lock_guard lock(state.mutex);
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
    Rendered rendered = pending.get();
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

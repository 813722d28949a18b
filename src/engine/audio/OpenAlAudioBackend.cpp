// OpenAL Soft back ends: the default output device, and the loopback device that renders the
// same mix into memory.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundBankWorker.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// Pitch factors outside this range are refused by OpenAL or meaningless for our sounds.
constexpr float kMinPitch = 0.01f;
constexpr float kMaxPitch = 8.0f;

// Nothing uses effect sends. OpenAL Soft (1.19) sets aside mixing state for 256 voices when a
// context is made, 7.5 MiB that no attribute or setting shrinks (the mono and stereo source
// counts, the frequency, the period size and the output channels were each tried, in the
// attributes and in its configuration file); the sends it would add to each voice are what can
// be saved (0.8 MiB). Fewer sources would only refuse sounds that overlap.
std::vector<ALCint> ContextAttributes(std::initializer_list<ALCint> extra) {
    // Attributes are key and value pairs closed by a single 0, so `extra` must hold whole pairs
    // and bring no closing 0 of its own.
    std::vector<ALCint> attrs = {ALC_MAX_AUXILIARY_SENDS, 0};
    attrs.insert(attrs.end(), extra.begin(), extra.end());
    attrs.push_back(0);
    return attrs;
}

// Owns one device and its context, the sources that voices play on and the buffers they read. A
// buffer is kept per clip data id until destruction, so many voices can share it; a source lives
// only as long as its voice. Ids count from 1, and 0 means that nothing started.
class OpenAlVoices {
  public:
    OpenAlVoices(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
        MakeCurrent();
        // Plain stereo: nothing fades with distance.
        alDistanceModel(AL_NONE);
    }

    // The order matters: OpenAL refuses to delete a buffer that a source still uses, a context
    // must not be current when it is destroyed, and a device is closed after its contexts.
    ~OpenAlVoices() {
        MakeCurrent();
        for (auto& [id, source] : voices_) {
            alSourceStop(source);
            alDeleteSources(1, &source);
        }
        for (auto& [dataId, buffer] : buffers_) alDeleteBuffers(1, &buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    OpenAlVoices(const OpenAlVoices&) = delete;
    OpenAlVoices& operator=(const OpenAlVoices&) = delete;

    ALCdevice* Device() const { return device_; }

    // OpenAL calls act on whichever context is current for the process, so methods that touch
    // sources or buffers come here first; otherwise two back ends alive together would reach into
    // each other's.
    void MakeCurrent() const {
        if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    }

    VoiceId Start(const AudioClip& clip, const VoiceParams& params, float offsetSeconds) {
        if (clip.SampleCount() == 0) return 0;
        MakeCurrent();
        ALuint buffer = BufferFor(clip);
        if (buffer == 0) return 0;
        ALuint source = 0;
        alGenSources(1, &source);
        // A source can be refused, for example when the device's limit is reached; the play is
        // then dropped with id 0.
        if (alGetError() != AL_NO_ERROR || source == 0) return 0;
        // Pinned to the listener's own position, so the sound is not panned.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        Apply(source, params);
        // Set before the play call, so that playback begins at the offset instead of jumping
        // there.
        if (offsetSeconds > 0.0f) {
            alSourcef(source, AL_SEC_OFFSET, std::min(offsetSeconds, clip.Length()));
        }
        alSourcePlay(source);
        VoiceId id = next_++;
        voices_[id] = source;
        return id;
    }

    void Update(VoiceId voice, const VoiceParams& params) {
        if (auto it = voices_.find(voice); it != voices_.end()) {
            MakeCurrent();
            Apply(it->second, params);
        }
    }

    void Seek(VoiceId voice, float seconds) {
        if (auto it = voices_.find(voice); it != voices_.end()) {
            MakeCurrent();
            alSourcef(it->second, AL_SEC_OFFSET, std::max(0.0f, seconds));
            // Reading the error also clears it; left pending, it would make the next Start take it
            // for a failure of its own.
            alGetError();  // an offset past the end is refused; the voice keeps its place
        }
    }

    void Stop(VoiceId voice) {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return;
        MakeCurrent();
        alSourceStop(it->second);
        alDeleteSources(1, &it->second);
        voices_.erase(it);
    }

    bool IsPlaying(VoiceId voice) const {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return false;
        MakeCurrent();
        ALint state = AL_STOPPED;
        alGetSourcei(it->second, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING || state == AL_INITIAL;
    }

    float Offset(VoiceId voice) const {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return 0.0f;
        MakeCurrent();
        ALfloat offset = 0.0f;
        alGetSourcef(it->second, AL_SEC_OFFSET, &offset);
        return offset;
    }

    // OpenAL leaves a finished source in the stopped state and still allocated, so ended voices
    // are found by polling and their sources given back. Both back ends call this from Advance:
    // until then an ended voice is still counted, though IsPlaying already says false.
    void ForgetEnded() {
        MakeCurrent();
        for (auto it = voices_.begin(); it != voices_.end();) {
            ALint state = AL_STOPPED;
            alGetSourcei(it->second, AL_SOURCE_STATE, &state);
            if (state == AL_STOPPED) {
                alDeleteSources(1, &it->second);
                it = voices_.erase(it);
            } else {
                ++it;
            }
        }
    }

    size_t Count() const { return voices_.size(); }

  private:
    static void Apply(ALuint source, const VoiceParams& params) {
        alSourcef(source, AL_GAIN, std::max(0.0f, params.gain));
        // A pitch of 0 becomes 0.01, a crawl rather than a halt, and 12 becomes 8.
        alSourcef(source, AL_PITCH, std::clamp(params.pitch, kMinPitch, kMaxPitch));
        alSourcei(source, AL_LOOPING, params.loop ? AL_TRUE : AL_FALSE);
    }

    // Uploads a clip on its first play and answers from the map after that. A failed upload is not
    // remembered, so the next play tries again.
    ALuint BufferFor(const AudioClip& clip) {
        if (auto it = buffers_.find(clip.DataId()); it != buffers_.end()) return it->second;
        std::shared_ptr<const Pcm16> pcm = clip.Samples();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, pcm->data(),
                     static_cast<ALsizei>(pcm->size() * sizeof(int16_t)), clip.SampleRate());
        if (alGetError() != AL_NO_ERROR) {
            Log::Error("Audio: the clip \"{0}\" could not be loaded", clip.Name());
            alDeleteBuffers(1, &buffer);
            return 0;
        }
        buffers_[clip.DataId()] = buffer;
        // OpenAL keeps its own copy; ours would only double it.
        pcm.reset();
        // Only after the upload has succeeded and the local handle is gone, since a handle still
        // held would keep the samples in memory.
        clip.ReleaseSamples();
        return buffer;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::unordered_map<uint64_t, ALuint> buffers_;
    std::unordered_map<VoiceId, ALuint> voices_;
    VoiceId next_ = 1;
};

// The voice calls of a back end that plays through OpenAL sources, whatever else it adds.
template <typename Base>
class OpenAlVoiceBackend : public Base {
  public:
    OpenAlVoiceBackend(ALCdevice* device, ALCcontext* context) : voices_(device, context) {}
    VoiceId Start(const AudioClip& c, const VoiceParams& p, float o) override {
        return voices_.Start(c, p, o);
    }
    void Update(VoiceId v, const VoiceParams& p) override { voices_.Update(v, p); }
    void Seek(VoiceId v, float s) override { voices_.Seek(v, s); }
    void Stop(VoiceId v) override { voices_.Stop(v); }
    bool IsPlaying(VoiceId v) const override { return voices_.IsPlaying(v); }
    float Offset(VoiceId v) const override { return voices_.Offset(v); }
    size_t VoiceCount() const override { return voices_.Count(); }

  protected:
    OpenAlVoices voices_;
};

class DeviceBackend : public OpenAlVoiceBackend<AudioBackend> {
  public:
    using OpenAlVoiceBackend::OpenAlVoiceBackend;
    const char* Name() const override { return "device"; }
    // The device plays on by itself in real time, so the frame time is not needed and only ended
    // voices are cleared.
    void Advance(float) override { voices_.ForgetEnded(); }
};

// Here time moves only when Render is called: voices stand still between calls, whether the call
// comes from Advance or from outside.
class LoopbackBackend : public OpenAlVoiceBackend<LoopbackAudioBackend> {
  public:
    LoopbackBackend(ALCdevice* device, ALCcontext* context, LPALCRENDERSAMPLESSOFT render,
                    int sampleRate)
        : OpenAlVoiceBackend(device, context), render_(render), sampleRate_(sampleRate) {}

    const char* Name() const override { return "loopback"; }

    void Advance(float dt) override {
        // Whole sample frames per frame, carrying the remainder, so no time is lost over a run.
        owed_ += static_cast<double>(dt) * sampleRate_;
        // At 48000 Hz a 0.0101 s frame owes 484.8 samples: 484 are rendered and 0.8 is carried, so
        // the next frame owes 485.6 and renders 485.
        int frames = static_cast<int>(owed_);
        owed_ -= frames;
        if (frames > 0) Render(frames);
        voices_.ForgetEnded();
    }

    int SampleRate() const override { return sampleRate_; }

    std::vector<float> Render(int frames) override {
        std::vector<float> out(static_cast<size_t>(std::max(frames, 0)));
        if (out.empty()) return out;
        voices_.MakeCurrent();
        render_(voices_.Device(), out.data(), frames);
        // Once the capture holds 5760000 samples, further output is still returned but no longer
        // kept, until TakeCapture empties it.
        size_t room = kMaxCapture > capture_.size() ? kMaxCapture - capture_.size() : 0;
        capture_.insert(capture_.end(), out.begin(),
                        out.begin() + static_cast<long>(std::min(room, out.size())));
        return out;
    }

    std::vector<float> TakeCapture() override {
        std::vector<float> out;
        out.swap(capture_);
        return out;
    }

  private:
    // Two minutes at 48 kHz; a test never needs more, and a long headless run must not grow.
    static constexpr size_t kMaxCapture = 48000 * 120;
    LPALCRENDERSAMPLESSOFT render_;
    int sampleRate_;
    double owed_ = 0.0;
    std::vector<float> capture_;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeDeviceAudioBackend() {
    static bool reported = false;
    ALCdevice* device = alcOpenDevice(nullptr);
    std::vector<ALCint> attrs = ContextAttributes({});
    ALCcontext* context = device != nullptr ? alcCreateContext(device, attrs.data()) : nullptr;
    if (context == nullptr) {
        if (device != nullptr) alcCloseDevice(device);
        if (!reported) {
            reported = true;
            Log::Warning("Audio: no output device could be opened; the game runs silent");
        }
        // Samples rendered ahead for the device would only sit in memory.
        SoundBankWorker::SetSamplesWanted(false);
        return MakeNullAudioBackend();
    }
    return std::make_unique<DeviceBackend>(device, context);
}

std::unique_ptr<LoopbackAudioBackend> LoopbackAudioBackend::Create(int sampleRate) {
    // Answers a null pointer instead of a silent back end when loopback is not available, so the
    // caller must check. The two entry points belong to an extension and are looked up by name.
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_FALSE) return nullptr;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (open == nullptr || render == nullptr) return nullptr;
    ALCdevice* device = open(nullptr);
    if (device == nullptr) return nullptr;
    // Mono so that a source's gain reaches the output one to one.
    std::vector<ALCint> attrs =
        ContextAttributes({ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT,
                           ALC_FLOAT_SOFT, ALC_FREQUENCY, sampleRate});
    ALCcontext* context = alcCreateContext(device, attrs.data());
    if (context == nullptr) {
        // No back end owns the device yet, so it is closed by hand.
        alcCloseDevice(device);
        return nullptr;
    }
    return std::make_unique<LoopbackBackend>(device, context, render, sampleRate);
}

}  // namespace engine

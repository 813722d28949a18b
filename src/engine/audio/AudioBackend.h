#pragma once
// Where voices sound. A voice is one clip playing once (or looping) at a gain and pitch. Three
// back ends: the default output device (OpenAL Soft), a silent one that keeps time as if it
// played, and a loopback one that renders the real mix into memory for tests.
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class AudioClip;

using VoiceId = uint32_t;  // 0 is no voice

struct VoiceParams {
    float gain = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual const char* Name() const = 0;
    // Starts the clip at the offset; 0 when nothing could start.
    virtual VoiceId Start(const AudioClip& clip, const VoiceParams& params,
                          float offsetSeconds) = 0;
    virtual void Update(VoiceId voice, const VoiceParams& params) = 0;
    virtual void Seek(VoiceId voice, float seconds) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual bool IsPlaying(VoiceId voice) const = 0;
    virtual float Offset(VoiceId voice) const = 0;
    // Once a frame with the unscaled frame time: keeps time, renders, forgets ended voices.
    virtual void Advance(float unscaledSeconds) = 0;
    virtual size_t VoiceCount() const = 0;
};

std::unique_ptr<AudioBackend> MakeNullAudioBackend();
// The default device; when it cannot open, logs once per run and returns the silent back end.
std::unique_ptr<AudioBackend> MakeDeviceAudioBackend();

// Renders the mix into memory: mono float samples, at the pace the frames ask for.
class LoopbackAudioBackend : public AudioBackend {
  public:
    // Null when the loopback extension is missing.
    static std::unique_ptr<LoopbackAudioBackend> Create(int sampleRate = 48000);

    virtual int SampleRate() const = 0;
    // Renders this many frames now, outside the frame clock; they join the capture too.
    virtual std::vector<float> Render(int frames) = 0;
    // Everything rendered so far (by Advance and Render), and clears it.
    virtual std::vector<float> TakeCapture() = 0;
};

}  // namespace engine

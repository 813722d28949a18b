#pragma once
// A sound as mono 16-bit PCM. Clips are shared assets: sources and pools hold them by shared
// pointer, and a missing clip (null) plays as silence.
//
// A clip knows its length from the start, whether or not its samples exist. A clip made from a
// recipe renders them when first asked for (or ahead of time, on the sound-bank worker), so a run
// that plays nowhere (headless, the driver, tests on the null back end) never renders a sample.
// A back end that has copied the samples into its own buffers lets ours go; they are rendered
// again only if another back end asks.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

using Pcm16 = std::vector<int16_t>;

// One sample in [-1, 1] as 16 bits: out-of-range values clip at full scale, +1 and -1 map to
// +32767 and -32767 (the scale is symmetric), and a NaN is silence.
int16_t ToPcm16(float sample);
inline float FromPcm16(int16_t sample) {
    return static_cast<float>(sample) / 32767.0f;
}

class AudioClip {
  public:
    using Renderer = std::function<Pcm16()>;

    AudioClip(std::string name, int sampleRate, Pcm16 samples);
    // Samples in [-1, 1], converted to 16 bits at once; the floats are not kept.
    AudioClip(std::string name, int sampleRate, const std::vector<float>& samples);
    // A clip of `sampleCount` samples that `render` makes on first request; it may be called
    // again after the samples were let go, and must make the same samples each time.
    AudioClip(std::string name, int sampleRate, int sampleCount, Renderer render);

    const std::string& Name() const { return name_; }
    int SampleRate() const;
    // Known without rendering.
    int SampleCount() const;
    float Length() const;
    // The samples, rendered now on the calling thread when they are not held (a request made
    // while another thread renders them waits for that render). Never null.
    std::shared_ptr<const Pcm16> Samples() const;
    // Whether the samples are held now: rendered and not let go.
    bool HasSamples() const;
    // Drops the held samples when they can be rendered again; a clip made from samples keeps
    // them. Whoever still holds the pointer from Samples() keeps its copy alive.
    void ReleaseSamples() const;
    // Identity of the sample data; renamed copies share it (and a back end's buffer).
    uint64_t DataId() const;
    // The same sound under another name: a scene may hold one recipe in several fields.
    std::shared_ptr<AudioClip> Renamed(std::string name) const;

    // How many times any clip of this process has rendered its samples.
    static uint64_t RenderCount();

  private:
    struct Data;
    AudioClip(std::string name, std::shared_ptr<Data> data);

    std::string name_;
    std::shared_ptr<Data> data_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Writes a clip as 16-bit mono WAV, for listening and for checks with outside tools.
bool WriteWav(const AudioClip& clip, const std::string& path);

}  // namespace engine

#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/platform/RunStats.h"
#include "engine/store/SafeFile.h"

namespace engine {
namespace {

using nlohmann::json;

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// What a recipe may ask for: far beyond every sound the game ships (the longest, the music bed,
// lasts 16 s and plays 52 notes in 110 s of voices; the most repeats are 16), and small enough
// that no recipe can hold the start for long or fill the memory. A recipe beyond them is refused.
constexpr double kMaxLengthSeconds = 60.0;
constexpr size_t kMaxNotesPerLayer = 1000;
constexpr double kMaxRepeats = 1000.0;
constexpr size_t kMaxLayers = 64;
constexpr size_t kMaxHarmonics = 64;
// Every voice a recipe renders (each note of each layer, once per repeat), and their seconds.
constexpr size_t kMaxVoices = 4096;
constexpr double kMaxVoiceSeconds = 1000.0;
// Pitches the mix can hold (above half the sample rate a tone only folds back).
constexpr double kMaxFrequency = 96000.0;
// Gains, in either sign, and pitch ratios stay where the mix stays finite.
constexpr double kMaxGain = 1000.0;

// Recipe errors name the field that is wrong; the loader adds the file and the recipe.
struct RecipeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A missing key takes the fallback, but a value of the wrong type throws, so a slip in a recipe is
// reported rather than silently replaced.
double Number(const json& j, const char* key, double fallback) {
    if (!j.contains(key)) return fallback;
    const json& v = j.at(key);
    if (!v.is_number()) throw RecipeError(std::string(key) + ": expected a number");
    return v.get<double>();
}

// A number brought into [lo, hi]: beyond it a value only overflows the sums and casts that
// follow, and nothing within it changes.
double Bounded(const json& j, const char* key, double fallback, double lo, double hi) {
    return std::clamp(Number(j, key, fallback), lo, hi);
}

// Seconds of a time field: none negative, none past the longest sound.
double Seconds(const json& j, const char* key, double fallback) {
    return Bounded(j, key, fallback, 0.0, kMaxLengthSeconds);
}

// One period of sine in a table, read with linear interpolation: within 3e-7 of std::sin and many
// times faster, which is what keeps start-up rendering short.
class SineTable {
  public:
    static constexpr int kSize = 4096;
    SineTable() {
        for (int i = 0; i <= kSize; ++i) table_[i] = std::sin(kTwoPi * i / kSize);
    }
    // phase in [0, 1)
    double operator()(double phase) const {
        // Held inside the table whatever the phase: a phase that is not a number reads entry 0.
        double x = phase * kSize;
        if (!(x >= 0.0 && x < kSize)) x = x >= kSize ? std::fmod(x, kSize) : 0.0;
        int i = static_cast<int>(x);
        double f = x - i;
        i &= kSize - 1;
        return table_[i] + (table_[i + 1] - table_[i]) * f;
    }

  private:
    double table_[kSize + 1];
};

const SineTable& Sine() {
    static const SineTable table;
    return table;
}

// Brings a phase into one turn, negative ones too: 2.3 gives 0.3 and -0.2 gives 0.8.
double Wrap(double phase) {
    return phase - std::floor(phase);
}

// Equal temperament with note 69 at 440 Hz and 12 steps to a doubling: 81 gives 880, 57 gives 220.
// Fractional notes work as well.
double MidiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

double Frequency(const json& j, const char* freqKey, const char* noteKey, double fallback) {
    double hz = j.contains(noteKey) ? MidiToHz(Bounded(j, noteKey, 69.0, -1000.0, 1000.0))
                                    : Number(j, freqKey, fallback);
    return std::clamp(hz, 0.0, kMaxFrequency);
}

enum class Wave { Sine, Triangle, Square, Saw, Noise };

Wave ParseWave(const json& layer) {
    std::string w = layer.value("wave", "sine");
    if (w == "sine") return Wave::Sine;
    if (w == "triangle") return Wave::Triangle;
    if (w == "square") return Wave::Square;
    if (w == "saw") return Wave::Saw;
    if (w == "noise") return Wave::Noise;
    throw RecipeError("wave: unknown waveform \"" + w + "\"");
}

// A small fast generator: the same recipe always renders the same noise.
struct Noise {
    // Must not start at 0: the shifts and xors would keep it there and the output would be a
    // constant -1. Hash sees to that.
    uint32_t state;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// The salt goes into the starting value, so one name gives a different seed for each voice
// rendered under it. A result of 0 becomes 1, because Noise cannot leave 0.
uint32_t Hash(const std::string& s, uint32_t salt) {
    uint32_t h = 2166136261u ^ salt;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h == 0 ? 1u : h;
}

// RBJ biquad.
struct Biquad {
    enum class Type { None, Lowpass, Highpass, Bandpass } type = Type::None;
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    // The last two inputs and outputs. Set leaves them alone, so the cutoff can move in the middle
    // of a sound without the filter starting over.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    // `type` must be chosen first, as it picks the formula. Cutoffs are held between 10 Hz and 45%
    // of the sample rate (19845 Hz at 44100), below the half-rate limit where the formulas break
    // down, and the floor on q keeps the division finite.
    void Set(double cutoff, double q, double rate) {
        cutoff = std::clamp(cutoff, 10.0, rate * 0.45);
        double w = kTwoPi * cutoff / rate;
        double cw = std::cos(w);
        double alpha = std::sin(w) / (2.0 * std::max(q, 0.05));
        double a0 = 1.0 + alpha;
        switch (type) {
            case Type::Lowpass:
                b0 = (1.0 - cw) / 2.0;
                b1 = 1.0 - cw;
                b2 = b0;
                break;
            case Type::Highpass:
                b0 = (1.0 + cw) / 2.0;
                b1 = -(1.0 + cw);
                b2 = b0;
                break;
            case Type::Bandpass:
                b0 = alpha;
                b1 = 0.0;
                b2 = -alpha;
                break;
            case Type::None:
                return;
        }
        a1 = -2.0 * cw;
        a2 = 1.0 - alpha;
        b0 /= a0;
        b1 /= a0;
        b2 /= a0;
        a1 /= a0;
        a2 /= a0;
    }
    double Process(double x) {
        if (type == Type::None) return x;
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

struct Envelope {
    double attack = 0.005, decay = 0.1, sustain = 0.0, hold = 0.0, release = 0.05;
    double Length() const { return attack + decay + hold + release; }
};

// The envelope sample by sample, without an exponential per sample.
class EnvelopeRunner {
  public:
    EnvelopeRunner(const Envelope& e, int rate) : e_(e), rate_(rate) {
        attackSamples_ = static_cast<long>(e.attack * rate);
        decaySamples_ = static_cast<long>(e.decay * rate);
        holdSamples_ = static_cast<long>(e.hold * rate);
        releaseSamples_ = static_cast<long>(e.release * rate);
        // A factor that takes the excess over the sustain level down to exp(-5), about 0.7%, by
        // the end of the decay; multiplying by it per sample replaces a call of exp.
        fall_ = e.decay > 0.0 ? std::exp(-5.0 / (e.decay * rate)) : 0.0;
    }
    double Next() {
        long n = n_++;
        // Starts from exactly 0 and reaches 1 on the first sample after the attack.
        if (n < attackSamples_) return static_cast<double>(n) / attackSamples_;
        n -= attackSamples_;
        if (n < decaySamples_) {
            double v = e_.sustain + (1.0 - e_.sustain) * excess_;
            excess_ *= fall_;
            // Hold and release go on from the last level reached, not from `sustain`, so there is
            // no step between the stages: with sustain 0 the hold sits near 0.007.
            held_ = v;
            return v;
        }
        // Without a decay there is no fall to the sustain level; the hold stays at full level.
        if (decaySamples_ == 0) held_ = 1.0;
        n -= decaySamples_;
        if (n < holdSamples_) return held_;
        n -= holdSamples_;
        if (n >= releaseSamples_) return 0.0;
        double r = 1.0 - static_cast<double>(n) / releaseSamples_;
        return held_ * r * r;
    }

  private:
    // A reference: the envelope must outlive the runner.
    const Envelope& e_;
    int rate_;
    long attackSamples_, decaySamples_, holdSamples_, releaseSamples_;
    double fall_;
    double excess_ = 1.0;
    double held_ = 1.0;
    long n_ = 0;
};

// One layer as RenderVoice needs it. A harmonic is a ratio to the current frequency and a level,
// added on top of the main wave: {2, 0.5} adds the octave at half level.
struct Voice {
    Wave wave = Wave::Sine;
    double freq = 440.0, freqEnd = 440.0, glide = 0.0;
    double amp = 1.0;
    std::vector<std::pair<double, double>> harmonics;
    Envelope env;
    double tremoloRate = 0.0, tremoloDepth = 0.0;
    Biquad::Type filterType = Biquad::Type::None;
    double cutoff = 1000.0, cutoffEnd = 1000.0, q = 0.707;
};

Voice ParseVoice(const json& layer) {
    Voice v;
    v.wave = ParseWave(layer);
    v.freq = Frequency(layer, "freq", "note", 440.0);
    v.freqEnd = (layer.contains("freqEnd") || layer.contains("noteEnd"))
                    ? Frequency(layer, "freqEnd", "noteEnd", v.freq)
                    : v.freq;
    v.amp = Bounded(layer, "amp", 1.0, -kMaxGain, kMaxGain);
    v.env.attack = Seconds(layer, "attack", 0.005);
    v.env.decay = Seconds(layer, "decay", 0.1);
    v.env.sustain = std::clamp(Number(layer, "sustain", 0.0), 0.0, 1.0);
    v.env.hold = Seconds(layer, "hold", 0.0);
    v.env.release = Seconds(layer, "release", 0.05);
    v.glide = Seconds(layer, "glide", v.env.Length());
    if (layer.contains("harmonics")) {
        const json& h = layer.at("harmonics");
        if (!h.is_array()) throw RecipeError("harmonics: expected [[ratio, level], ...]");
        if (h.size() > kMaxHarmonics) {
            throw RecipeError("harmonics: " + std::to_string(h.size()) + " partials, more than " +
                              std::to_string(kMaxHarmonics));
        }
        for (const json& p : h) {
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
                throw RecipeError("harmonics: expected [[ratio, level], ...]");
            }
            v.harmonics.emplace_back(std::clamp(p[0].get<double>(), -kMaxGain, kMaxGain),
                                     std::clamp(p[1].get<double>(), -kMaxGain, kMaxGain));
        }
    }
    if (layer.contains("tremolo")) {
        const json& t = layer.at("tremolo");
        v.tremoloRate = Bounded(t, "rate", 0.0, -kMaxFrequency, kMaxFrequency);
        v.tremoloDepth = std::clamp(Number(t, "depth", 0.0), 0.0, 1.0);
    }
    if (layer.contains("filter")) {
        const json& f = layer.at("filter");
        std::string type = f.value("type", "lowpass");
        if (type == "lowpass") {
            v.filterType = Biquad::Type::Lowpass;
        } else if (type == "highpass") {
            v.filterType = Biquad::Type::Highpass;
        } else if (type == "bandpass") {
            v.filterType = Biquad::Type::Bandpass;
        } else {
            throw RecipeError("filter.type: unknown filter \"" + type + "\"");
        }
        // The filter holds its cutoff within 10 Hz and under half the rate; a sweep divides by it.
        v.cutoff = Bounded(f, "cutoff", 1000.0, 10.0, kMaxFrequency);
        v.cutoffEnd = Bounded(f, "cutoffEnd", v.cutoff, 10.0, kMaxFrequency);
        v.q = Bounded(f, "q", 0.707, 0.05, 1000.0);
    }
    return v;
}

double Oscillator(Wave wave, double phase, Noise& noise) {
    const SineTable& sine = Sine();
    switch (wave) {
        case Wave::Sine:
            return sine(phase);
        case Wave::Triangle:
            return 4.0 * std::abs(phase - 0.5) - 1.0;
        case Wave::Square:
            // Rounded edges: a square that does not buzz.
            return std::tanh(3.0 * sine(phase)) / std::tanh(3.0);
        case Wave::Saw: {
            double s = 0.0;
            // Six partials of the endless series of a saw keep it soft: at 440 Hz the highest is
            // 2640 Hz. The factor 0.55 brings the crest of about 1.62 down to about 0.89.
            for (int k = 1; k <= 6; ++k) s += sine(Wrap(phase * k)) / k;
            return s * 0.55;
        }
        case Wave::Noise:
            return noise.Next();
    }
    return 0.0;
}

// Renders one voice into `out` from sample `start`, scaled by `gain`, its pitch times `pitch`.
// With `wrap`, samples past the end come back at the start.
void RenderVoice(const Voice& v, double startSeconds, double gain, double pitch, int rate,
                 uint32_t seed, bool wrap, std::vector<float>& out) {
    const double length = v.env.Length();
    const int count = static_cast<int>(std::ceil(length * rate));
    const long start = std::lround(startSeconds * rate);
    const long total = static_cast<long>(out.size());
    Noise noise{seed};
    Biquad filter;
    filter.type = v.filterType;
    const bool sweep = v.filterType != Biquad::Type::None && v.cutoffEnd != v.cutoff;
    if (filter.type != Biquad::Type::None) filter.Set(v.cutoff, v.q, rate);
    double phase = 0.0;
    const double f0 = v.freq * pitch;
    const double f1 = v.freqEnd * pitch;
    // A pitch next to nothing would make the glide's ratio overflow.
    const double glideRatio = f0 > 1e-6 ? f1 / f0 : 1.0;
    const long glideSamples = static_cast<long>(v.glide * rate);
    // The exponential glide as a per-sample factor.
    const double glideStep =
        (glideRatio != 1.0 && glideSamples > 0) ? std::pow(glideRatio, 1.0 / glideSamples) : 1.0;
    double f = (glideRatio != 1.0 && glideSamples == 0) ? f1 : f0;
    std::vector<double> partialPhase(v.harmonics.size(), 0.0);
    EnvelopeRunner envelope(v.env, rate);
    const SineTable& sine = Sine();
    for (int i = 0; i < count; ++i) {
        long at = start + i;
        if (at >= total) {
            if (!wrap || total == 0) break;
            at %= total;
        }
        if (at < 0) continue;
        double t = static_cast<double>(i) / rate;
        if (i > 0 && i <= glideSamples) f *= glideStep;
        double s = Oscillator(v.wave, phase, noise);
        for (size_t h = 0; h < v.harmonics.size(); ++h) {
            s += v.harmonics[h].second * sine(partialPhase[h]);
            partialPhase[h] += f * v.harmonics[h].first / rate;
            partialPhase[h] -= std::floor(partialPhase[h]);
        }
        phase += f / rate;
        phase -= std::floor(phase);
        if (sweep && (i & 15) == 0) {
            double c = v.cutoff * std::pow(v.cutoffEnd / v.cutoff, std::min(t / length, 1.0));
            filter.Set(c, v.q, rate);
        }
        s = filter.Process(s);
        double env = envelope.Next();
        if (v.tremoloDepth > 0.0) {
            env *= 1.0 - v.tremoloDepth * 0.5 * (1.0 - sine(Wrap(v.tremoloRate * t + 0.25)));
        }
        out[static_cast<size_t>(at)] += static_cast<float>(s * env * v.amp * gain);
    }
}

struct Strike {
    double at;
    double gain;
    double pitch;
};

// A layer, or one note of it, at its time within a strike.
struct Placed {
    Voice voice;
    double start;
    double gain;
};

// A recipe read and checked: everything rendering needs, and the length it will have.
struct Recipe {
    std::string name;
    int rate = 44100;
    std::string loop;
    std::vector<Strike> strikes;
    std::vector<Placed> placed;
    double length = 0.0;
    double peak = 0.7;

    int SampleCount() const { return static_cast<int>(std::lround(length * rate)); }
};

// Copies of the whole layer set, for repeated strikes such as ticks; one strike without a
// "repeat".
std::vector<Strike> ParseStrikes(const json& r) {
    if (!r.contains("repeat")) return {{0.0, 1.0, 1.0}};
    const json& rep = r.at("repeat");
    double count = Number(rep, "count", 1);
    if (count < 1.0) throw RecipeError("repeat.count: at least 1");
    if (count > kMaxRepeats) {
        throw RecipeError(
            fmt::format("repeat.count: {0} repeats, more than {1}", count, kMaxRepeats));
    }
    int n = static_cast<int>(count);
    double interval = Seconds(rep, "interval", 0.1);
    double intervalEnd = Seconds(rep, "intervalEnd", interval);
    double gainEnd = Bounded(rep, "gainEnd", 1.0, -kMaxGain, kMaxGain);
    double pitchEnd = Bounded(rep, "pitchEnd", 1.0, 0.0, kMaxGain);
    std::vector<Strike> strikes;
    double at = 0.0;
    for (int k = 0; k < n; ++k) {
        double u = n > 1 ? static_cast<double>(k) / (n - 1) : 0.0;
        strikes.push_back({at, 1.0 + (gainEnd - 1.0) * u, std::pow(pitchEnd, u)});
        at += interval + (intervalEnd - interval) * u;
    }
    return strikes;
}

// One layer's voices: the layer itself, or one voice a note of its "notes".
void PlaceLayer(const json& layer, std::vector<Placed>& placed) {
    Voice base = ParseVoice(layer);
    double start = Bounded(layer, "start", 0.0, -kMaxLengthSeconds, kMaxLengthSeconds);
    if (!layer.contains("notes")) {
        placed.push_back({base, start, 1.0});
        return;
    }
    const json& notes = layer.at("notes");
    if (!notes.is_array()) throw RecipeError("notes: expected a list");
    if (notes.size() > kMaxNotesPerLayer) {
        throw RecipeError(
            fmt::format("notes: {0} notes, more than {1}", notes.size(), kMaxNotesPerLayer));
    }
    for (const json& note : notes) {
        if (!note.is_object()) throw RecipeError("notes: expected objects");
        Voice v = base;
        double f = Frequency(note, "freq", "note", base.freq);
        v.freqEnd =
            base.freq > 1e-6 ? std::clamp(f * base.freqEnd / base.freq, 0.0, kMaxFrequency) : f;
        v.freq = f;
        if (note.contains("len")) v.env.hold = Seconds(note, "len", 0.0);
        placed.push_back({v,
                          start + Bounded(note, "at", 0.0, -kMaxLengthSeconds, kMaxLengthSeconds),
                          Bounded(note, "amp", 1.0, -kMaxGain, kMaxGain)});
    }
}

std::vector<Placed> ParseLayers(const json& layers) {
    if (layers.size() > kMaxLayers) {
        throw RecipeError(
            fmt::format("layers: {0} layers, more than {1}", layers.size(), kMaxLayers));
    }
    std::vector<Placed> placed;
    int index = 0;
    for (const json& layer : layers) {
        try {
            PlaceLayer(layer, placed);
        } catch (const RecipeError& e) {
            throw RecipeError("layers[" + std::to_string(index) + "]." + e.what());
        }
        ++index;
        if (placed.size() > kMaxVoices) {
            throw RecipeError(fmt::format("notes: more than {0} notes in all", kMaxVoices));
        }
    }
    return placed;
}

// Every note sounds once a strike: the render's work grows with both counts together.
void CheckRenderWork(const std::vector<Strike>& strikes, const std::vector<Placed>& placed) {
    const size_t voices = strikes.size() * placed.size();
    double voiceSeconds = 0.0;
    for (const Placed& p : placed) voiceSeconds += p.voice.env.Length();
    voiceSeconds *= static_cast<double>(strikes.size());
    if (voices > kMaxVoices) {
        throw RecipeError(
            fmt::format("notes: {0} notes in all (each note of each layer, once per "
                        "repeat), more than {1}",
                        voices, kMaxVoices));
    }
    if (voiceSeconds > kMaxVoiceSeconds) {
        throw RecipeError(
            fmt::format("notes: {0:.0f} s of notes in all (each note of each layer, "
                        "once per repeat), more than {1:.0f} s",
                        voiceSeconds, kMaxVoiceSeconds));
    }
}

// The recipe's "length", or where its last note ends.
double RecipeLength(const json& r, const std::vector<Strike>& strikes,
                    const std::vector<Placed>& placed) {
    double natural = 0.0;
    for (const Strike& s : strikes) {
        for (const Placed& p : placed)
            natural = std::max(natural, s.at + p.start + p.voice.env.Length());
    }
    double length = Number(r, "length", natural);
    if (length <= 0.0) throw RecipeError("length: must be above 0");
    if (length > kMaxLengthSeconds) {
        throw RecipeError(fmt::format("length: {0} s{1}, longer than {2} s", length,
                                      r.contains("length") ? "" : " (where its last note ends)",
                                      kMaxLengthSeconds));
    }
    return length;
}

Recipe ParseRecipe(const json& r, int rate) {
    if (!r.is_object()) throw RecipeError("expected an object");
    if (!r.contains("name") || !r.at("name").is_string()) throw RecipeError("name: missing");
    Recipe recipe;
    recipe.name = r.at("name").get<std::string>();
    recipe.rate = rate;
    if (!r.contains("layers") || !r.at("layers").is_array() || r.at("layers").empty()) {
        throw RecipeError("layers: expected a non-empty list");
    }
    recipe.loop = r.value("loop", "");
    if (!recipe.loop.empty() && recipe.loop != "wrap" && recipe.loop != "crossfade") {
        throw RecipeError("loop: expected \"wrap\" or \"crossfade\"");
    }
    recipe.strikes = ParseStrikes(r);
    recipe.placed = ParseLayers(r.at("layers"));
    CheckRenderWork(recipe.strikes, recipe.placed);
    recipe.length = RecipeLength(r, recipe.strikes, recipe.placed);
    // Above 1 the loudest samples clip, as a recipe may want; far above, the floats overflow.
    recipe.peak = std::clamp(Number(r, "peak", 0.7), 0.0, kMaxGain);
    return recipe;
}

// The layers are mixed in floats, which live only while this runs; the clip keeps 16 bits.
Pcm16 RenderRecipe(const Recipe& recipe) {
    const int rate = recipe.rate;
    const double length = recipe.length;
    const bool crossfade = recipe.loop == "crossfade";
    // A crossfaded loop renders a little past its end and folds that into its start.
    double fold = crossfade ? std::min(0.25, length / 4.0) : 0.0;
    // A 2 s crossfaded loop at 44100 Hz renders 88200 samples plus a fold of 11025; one shorter
    // than 1 s folds a quarter of itself instead of 0.25 s.
    std::vector<float> out(static_cast<size_t>(std::lround((length + fold) * rate)), 0.0f);
    uint32_t salt = 0;
    for (const Strike& s : recipe.strikes) {
        for (const Placed& p : recipe.placed) {
            // The salt goes up with each call, so repeated strikes of a noise layer do not carry
            // identical noise.
            RenderVoice(p.voice, s.at + p.start, p.gain * s.gain, s.pitch, rate,
                        Hash(recipe.name, ++salt), recipe.loop == "wrap", out);
        }
    }
    const size_t body = static_cast<size_t>(recipe.SampleCount());
    if (crossfade) {
        size_t tail = out.size() - body;
        for (size_t i = 0; i < tail; ++i) {
            // At i = 0 the weight is wholly on the tail, so the first sample is the one that would
            // have followed the last of the body; by the end of the fold the start has taken over.
            double w = static_cast<double>(i) / static_cast<double>(tail);
            // Equal power, so the level does not dip across the seam of noise.
            out[i] = static_cast<float>(out[i] * std::sin(w * std::numbers::pi / 2) +
                                        out[body + i] * std::cos(w * std::numbers::pi / 2));
        }
    }
    out.resize(body);

    // Measured after mixing and folding, so `peak` holds for the finished clip and layer amps
    // matter only against each other: a loudest sample of 2.0 with peak 0.7 gives a factor of
    // 0.35. A silent clip keeps factor 1, which avoids dividing by 0.
    double peak = 0.0;
    for (float s : out) peak = std::max(peak, static_cast<double>(std::abs(s)));
    float k = peak > 0.0 ? static_cast<float>(recipe.peak / peak) : 1.0f;
    Pcm16 pcm(out.size());
    for (size_t i = 0; i < out.size(); ++i) pcm[i] = ToPcm16(out[i] * k);
    return pcm;
}

AudioClipPtr MakeClip(const json& r, int rate, SoundSamples when) {
    // Parsed at once, so recipe errors surface here and the sample count is known before anything
    // is rendered. The closure shares the recipe, which keeps it alive for a later render.
    auto recipe = std::make_shared<const Recipe>(ParseRecipe(r, rate));
    auto clip = std::make_shared<AudioClip>(recipe->name, rate, recipe->SampleCount(),
                                            [recipe] { return RenderRecipe(*recipe); });
    if (when == SoundSamples::Now) clip->Samples();
    return clip;
}

}  // namespace

// A linear search; of sounds with the same name the first wins. An unknown name gives a null
// pointer, which Get also logs.
AudioClipPtr SoundBank::Find(const std::string& name) const {
    for (const auto& c : clips_) {
        if (c->Name() == name) return c;
    }
    return nullptr;
}

AudioClipPtr SoundBank::Get(const std::string& name) const {
    AudioClipPtr c = Find(name);
    if (!c) Log::Error("Sound \"{0}\" is not in the sound bank", name);
    return c;
}

SoundBank RenderSoundBank(const json& document, const std::string& sourceName) {
    SoundBank bank = ReadSoundBank(document, sourceName, SoundSamples::Now);
    RunStats::Mark("sounds ready");
    return bank;
}

SoundBank ReadSoundBank(const json& document, const std::string& sourceName, SoundSamples when) {
    SoundBank bank;
    if (!document.is_object() || !document.contains("sounds") ||
        !document.at("sounds").is_array()) {
        Log::Error("{0}: sounds: expected a list of recipes", sourceName);
        return bank;
    }
    double asked = 44100.0;
    try {
        asked = Number(document, "sampleRate", 44100);
    } catch (const RecipeError& e) {
        Log::Error("{0}: {1}", sourceName, e.what());
    }
    // Checked as read, before it becomes an int: a rate of 1e300 has no int.
    int rate = 44100;
    if (asked < 8000.0 || asked > 192000.0) {
        Log::Error("{0}: sampleRate: {1} is out of range; 44100 is used", sourceName, asked);
    } else {
        rate = static_cast<int>(asked);
    }
    int index = 0;
    for (const json& recipe : document.at("sounds")) {
        std::string label = "sounds[" + std::to_string(index++) + "]";
        if (recipe.is_object() && recipe.contains("name") && recipe.at("name").is_string()) {
            label += " (" + recipe.at("name").get<std::string>() + ")";
        }
        try {
            bank.Add(MakeClip(recipe, rate, when));
        } catch (const std::exception& e) {
            Log::Error("{0}: {1} {2}; the sound is left out", sourceName, label, e.what());
        }
    }
    return bank;
}

SoundBank LoadSoundBank(const std::string& path, SoundSamples when) {
    std::string text;
    std::string why;
    if (ReadRegularFile(path, kMaxContentFileBytes, text, why) != ReadResult::Read) {
        Log::Error("{0}: cannot be read{1}; the game has no sounds", path,
                   why.empty() ? "" : " (" + why + ")");
        return {};
    }
    json doc;
    try {
        doc = json::parse(text);
        text = std::string();
    } catch (const std::exception& e) {
        Log::Error("{0}: not valid JSON ({1}); the game has no sounds", path, e.what());
        return {};
    }
    // The recipes keep what they need; the document goes before any sample is rendered.
    SoundBank bank = ReadSoundBank(doc, path, SoundSamples::Later);
    doc = json();
    if (when == SoundSamples::Now) {
        for (const AudioClipPtr& clip : bank.Clips()) clip->Samples();
    }
    RunStats::Mark("sounds ready");
    return bank;
}

}  // namespace engine

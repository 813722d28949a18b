#pragma once
// The audio service of a runtime: owns the back end, keeps every source's voices in step with
// its volume, pitch and bus once a frame, and records what started playing (for tests and the
// headless driver).
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"

namespace engine {

class AudioSource;

struct PlayedSound {
    std::string clip;
    float volume = 1.0f;  // the source's volume times the one-shot's scale; buses not included
    float pitch = 1.0f;
    float delay = 0.0f;  // how long the caller waited before this play, when it says so
    bool oneShot = true;
    std::string source;  // name of the source's object
    double time = 0.0;   // game clock at the start
};

enum class AudioBackendKind { Null, Device };

class AudioSystem : public RuntimeService {
  public:
    explicit AudioSystem(Runtime& runtime);
    ~AudioSystem() override;

    // The back end that systems made from now on start with (null unless the program says so).
    static void SetDefaultBackend(AudioBackendKind kind);

    // Stops every voice and moves to another back end.
    void UseBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& Backend() { return *backend_; }

    void Draw() override { Advance(); }
    // Brings voices in line with their sources and moves the back end on by the frame's time.
    void Advance();

    const std::vector<PlayedSound>& Played() const { return played_; }
    std::vector<PlayedSound> TakePlayed();

    // For AudioSource.
    void Register(AudioSource& source);
    void Note(PlayedSound sound);

  private:
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<PlayedSound> played_;
};

}  // namespace engine

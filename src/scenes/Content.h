#pragma once
// The authored content of the run: worlds, palettes, languages, instruments and the synthesised
// clips, read once from a content folder and shared by every scene built after.
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"
#include "track/ContentLoader.h"

class SceneContent : public std::enable_shared_from_this<SceneContent> {
  public:
    Content records;
    engine::SoundBank sounds;

    // The content of the run, read from the folder in force at the first call.
    static SceneContent& Get();
    // The same content, shared: a later UseFolder or UseSingleLevel, which put new content in
    // force, never frees it under whoever holds this.
    static std::shared_ptr<SceneContent> Shared();
    // A handle on one of this content's records (`record` lies in `records`) that keeps the whole
    // content alive: what a component keeps of the records it reads, so that content put in force
    // later never frees them under it.
    template <typename T>
    std::shared_ptr<T> Hold(T& record) {
        return std::shared_ptr<T>(shared_from_this(), &record);
    }
    template <typename T>
    std::shared_ptr<const T> Hold(const T& record) const {
        return std::shared_ptr<const T>(shared_from_this(), &record);
    }
    // Reads this folder from now on (the next Get reads it afresh).
    static void UseFolder(std::string folder);
    // Replaces the worlds by one world of just this level, keeping the rest (for trying a level).
    static void UseSingleLevel(const Level& level);
    static const std::string& Folder();
    // Whether UseSingleLevel's one-level worlds are in force (until the next UseFolder).
    static bool HoldsSingleLevel();

    // The clip of that name, or null (logged) when the bank has none; named like the scene field
    // that holds it.
    engine::AudioClipPtr Clip(const std::string& name, const std::string& fieldName = "") const;
};

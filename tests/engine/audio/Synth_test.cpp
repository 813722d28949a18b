/*
 * Renders sound recipes into 16-bit clips and checks the samples, lengths and log lines that
 * result. Half of the tests read the game's own content/sounds.json, loaded once and shared, for
 * presence, loudness, length and clean loops. The others build small JSON documents in place, to
 * check pitch, repeatable output, the refusal of bad or oversized recipes, and values far out of
 * range. Refusals are observed through a LogCapture, which has to exist before the bank is
 * rendered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/Synth.h"
#include "engine/log/Log.h"

namespace engine {
namespace synth_test {
namespace {

// The static local renders the whole bank on the first call and keeps it for the later tests,
// which would otherwise each pay for it again. It is const, so no test can change what another one
// sees.
const SoundBank& GameSounds() {
    static const SoundBank bank =
        LoadSoundBank(std::string(TORVY_SOURCE_DIR) + "/content/sounds.json");
    return bank;
}

float Peak(const AudioClip& c) {
    float p = 0.0f;
    // Samples are stored as 16-bit integers; FromPcm16 brings them back to the float scale in
    // which the recipes give their peaks.
    for (int16_t s : *c.Samples()) p = std::max(p, std::abs(FromPcm16(s)));
    return p;
}

std::vector<float> Floats(const AudioClip& c) {
    std::vector<float> out;
    for (int16_t s : *c.Samples()) out.push_back(FromPcm16(s));
    return out;
}

TEST(Synth, TheGameHasEveryClipItNames) {
    std::vector<std::string> names = {"ac_tap",          "ac_locked",
                                      "ac_stuck",        "ac_sliding",
                                      "ac_land",         "ac_bumped_mini",
                                      "ac_bumped_small", "ac_bumped_med",
                                      "ac_bumped_lrg",   "ac_coupled",
                                      "ac_beadsLink",    "ac_unlockRotator",
                                      "ac_lockRotator",  "rotator_tick",
                                      "rotator_locked",  "ac_collide",
                                      "ac_win",          "ac_spinningticks",
                                      "ac_Click",        "ui_hover",
                                      "ui_exit",         "music"};
    // The numbered families count from 0, so this one ends at drawOnSounds_17.
    for (int i = 0; i < 18; ++i) names.push_back("drawOnSounds_" + std::to_string(i));
    for (int i = 0; i < 4; ++i) names.push_back("rotator_quarterNotes_" + std::to_string(i));
    for (int i = 0; i < 8; ++i) names.push_back("slider_quarterNotes_" + std::to_string(i));
    for (int i = 0; i < 8; ++i) names.push_back("quarterNotes_" + std::to_string(i));
    for (const std::string& n : names) {
        AudioClipPtr c = GameSounds().Find(n);
        // An assertion and not an expectation, as the lines below dereference the clip.
        ASSERT_TRUE(c) << n;
        EXPECT_GT(c->Length(), 0.005f) << n;
        float peak = Peak(*c);
        EXPECT_GT(peak, 0.2f) << n << " is too quiet";
        // A peak of 0.71 is about 3 dB below full scale.
        EXPECT_LE(peak, 0.71f) << n << " leaves no headroom";
    }
}

TEST(Synth, EffectsAreShortAndLoopsAreLong) {
    for (const AudioClipPtr& c : GameSounds().Clips()) {
        // These three may last longer than 2 s. The two that must also be long enough are checked
        // after the loop; ac_spinningticks has no limit either way here.
        if (c->Name() == "ac_sliding" || c->Name() == "music" || c->Name() == "ac_spinningticks") {
            continue;
        }
        EXPECT_LT(c->Length(), 2.0f) << c->Name();
    }
    EXPECT_GE(GameSounds().Find("ac_sliding")->Length(), 3.0f);
    EXPECT_GE(GameSounds().Find("music")->Length(), 8.0f);
}

TEST(Synth, LoopsJoinWithoutAClick) {
    for (const char* name : {"ac_sliding", "music"}) {
        SCOPED_TRACE(name);
        // Compared as floats, where the difference of two samples cannot overflow 16 bits.
        const std::vector<float> s = Floats(*GameSounds().Find(name));
        // The step across the seam is no bigger than the steps the sound takes anyway.
        std::vector<float> steps;
        for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
        std::sort(steps.begin(), steps.end());
        // The 99.9th percentile and not the maximum: of 100000 steps the 99 largest are passed
        // over, so a few stray jumps inside the loop cannot raise the bar for the seam.
        float typicalMax = steps[steps.size() * 999 / 1000];
        // When the clip repeats, the last sample is followed by the first, so their difference is
        // the step heard at the seam.
        EXPECT_LE(std::abs(s.front() - s.back()), typicalMax);
    }
}

// Note 69 is the A at 440 Hz in MIDI numbering. The length is attack + decay + hold + release,
// 0.01 + 0 + 0.5 + 0.01 = 0.52 s.
TEST(Synth, PitchedRecipeSoundsAtItsNote) {
    nlohmann::json doc = nlohmann::json::parse(R"({"sampleRate": 48000, "sounds": [
        {"name": "a4", "peak": 0.5, "layers": [{"wave": "sine", "note": 69, "attack": 0.01,
          "decay": 0, "sustain": 1, "hold": 0.5, "release": 0.01}]}]})");
    AudioClipPtr c = RenderSoundBank(doc, "inline").Find("a4");
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->Length(), 0.52f, 1e-3f);
    // The tolerance is half of one 16-bit step, the most that rounding to the nearest step can
    // cost.
    EXPECT_NEAR(Peak(*c), 0.5f, 0.5f / 32767.0f);
    int crossings = 0;
    const std::vector<float> s = Floats(*c);
    for (size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0 && s[i] >= 0) ? 1 : 0;
    // About 229 cycles fit in 0.52 s; two are allowed for the cut at either end.
    EXPECT_NEAR(crossings, 440 * 0.52, 2);
}

TEST(Synth, BadRecipeIsReportedAndTheOthersStillLoad) {
    nlohmann::json doc = nlohmann::json::parse(R"({"sounds": [
        {"name": "ok", "layers": [{"wave": "sine", "freq": 300}]},
        {"name": "broken", "layers": [{"wave": "sqare", "freq": 300}]},
        {"name": "empty", "layers": []}]})");
    LogCapture log;
    SoundBank bank = RenderSoundBank(doc, "sounds.json");
    EXPECT_TRUE(bank.Find("ok"));
    EXPECT_FALSE(bank.Find("broken"));
    // The message leads to the exact field: the document's label, the recipe's index and name,
    // then the layer and key. The index counts every recipe in the file, so the refused ones keep
    // their places.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "sounds.json: sounds[1] (broken) layers[0].wave"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "sounds[2] (empty) layers"));
    // One line for each refused recipe, and none for the good one.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

// Noise has to come out the same on every render. The two calls differ only in the label used for
// messages, which must not influence the samples.
TEST(Synth, SameRecipeRendersTheSameSamples) {
    nlohmann::json doc = nlohmann::json::parse(R"({"sounds": [
        {"name": "hiss", "layers": [{"wave": "noise", "filter": {"type": "lowpass", "cutoff": 800}}]}]})");
    EXPECT_EQ(*RenderSoundBank(doc, "a").Find("hiss")->Samples(),
              *RenderSoundBank(doc, "b").Find("hiss")->Samples());
}

// A recipe of one sine layer with `extra` fields added to the recipe and `layer` to its layer.
nlohmann::json Recipe(const std::string& name, const nlohmann::json& extra,
                      const nlohmann::json& layer = nlohmann::json::object()) {
    nlohmann::json l = {{"wave", "sine"}, {"freq", 440}};
    // A bare {} argument arrives as a null json value, and update throws on null, so null stands
    // for nothing to add. Fields that are present replace the defaults: a freq in layer takes the
    // place of 440.
    if (!layer.is_null()) l.update(layer);
    nlohmann::json r = {{"name", name}, {"layers", {l}}};
    if (!extra.is_null()) r.update(extra);
    return r;
}

// Notes start 1 ms apart, so 1000 of them all start within the first second. The sound stays far
// below the length limit, and only the number of notes is put to the test.
nlohmann::json Notes(int count) {
    nlohmann::json notes = nlohmann::json::array();
    for (int i = 0; i < count; ++i) notes.push_back({{"at", 0.001 * i}, {"note", 60}});
    return notes;
}

// Regression test: a length of 1e6 or 1e300 aborted the game at start, 3e6 repeats or 200,000
// notes kept it on the logo for minutes. Beyond its limits a recipe is refused, by name and
// field; up to them it still renders.
TEST(Synth, RecipesBeyondTheirLimits_AreRefusedByNameAndThoseWithinStillRender) {
    struct Case {
        nlohmann::json recipe;
        const char* refusal;  // null: renders
    };
    // Limits are tested from both sides: exactly 60 s, 1000 repeats and 1000 notes still render.
    // The totals are limited too, even if each part is allowed: choir has 10 repeats of 1000
    // notes, 10000 in all, and drone has 20 overlapping notes of a little over 59 s each, 1183 s
    // of rendering inside a sound shorter than 60 s. The ticks recipe spreads its 1000 repeats
    // over 50 s to stay within the length limit.
    const Case cases[] = {
        {Recipe("long", {{"length", 1e6}}), "sounds[0] (long) length: 1000000 s, longer than 60 s"},
        {Recipe("endless", {{"length", 1e300}}), "(endless) length: 1e+300 s, longer than 60 s"},
        {Recipe("minute", {{"length", 60}}), nullptr},
        {Recipe("repeats", {{"repeat", {{"count", 3e6}}}}),
         "(repeats) repeat.count: 3000000 repeats, more than 1000"},
        {Recipe("ticks", {{"repeat", {{"count", 1000}, {"interval", 0.05}}}},
                {{"decay", 0.02}, {"release", 0.01}}),
         nullptr},
        {Recipe("crowd", {}, {{"notes", Notes(200000)}}),
         "(crowd) layers[0].notes: 200000 notes, more than 1000"},
        {Recipe("tune", {}, {{"notes", Notes(1000)}}), nullptr},
        {Recipe("choir", {{"repeat", {{"count", 10}, {"interval", 0.001}}}},
                {{"notes", Notes(1000)}}),
         "(choir) notes: 10000 notes in all"},
        {Recipe("drone", {}, {{"hold", 59.0}, {"notes", Notes(20)}}),
         "(drone) notes: 1183 s of notes in all"},
        // The last note ends the sound, and it lies past the limit.
        {Recipe("late", {}, {{"start", 61.0}}),
         "(late) length: 60.155 s (where its last note ends), longer than 60 s"},
    };
    for (const Case& c : cases) {
        // Cut to 200 characters, because the recipe with 200000 notes would flood the output.
        SCOPED_TRACE(c.recipe.dump().substr(0, 200));
        nlohmann::json doc = {{"sounds", {c.recipe}}};
        // A fresh capture for each case, so the error count below belongs to this recipe alone.
        LogCapture log;
        SoundBank bank = RenderSoundBank(doc, "sounds.json");
        std::string name = c.recipe["name"];
        if (c.refusal == nullptr) {
            ASSERT_TRUE(bank.Find(name));
            EXPECT_GT(bank.Find(name)->Length(), 0.0f);
            EXPECT_EQ(log.Count(LogLevel::Error), 0);
        } else {
            EXPECT_FALSE(bank.Find(name));
            EXPECT_TRUE(log.Contains(LogLevel::Error, c.refusal))
                << (log.Lines().empty() ? "" : log.Lines().back().text);
        }
    }
}

// Values far out of range are held within what the mix can take: no cast of a double too large
// for its integer (the sanitizer build catches one), no sample that is not a number.
TEST(Synth, ValuesFarOutOfRange_RenderFiniteSamples) {
    // Each entry is merged into the sine layer and pushes one feature of the synth to extremes:
    // pitch, glide, envelope, level, start, harmonics, tremolo, filter or notes.
    const nlohmann::json layers[] = {
        {{"freq", 1e300}},
        {{"freq", 1e-300}, {"freqEnd", 1e300}, {"glide", 1e300}},
        {{"note", 1e300}},
        {{"attack", 1e300}, {"decay", -1e300}, {"hold", 1e300}, {"release", 1e300}},
        {{"amp", 1e300}},
        {{"start", -1e300}},
        {{"harmonics", {{1e300, 1e300}, {-1e300, 2}}}},
        {{"tremolo", {{"rate", 1e300}, {"depth", 1}}}},
        {{"filter", {{"type", "bandpass"}, {"cutoff", 0}, {"cutoffEnd", 1e300}, {"q", 1e-300}}}},
        {{"notes", {{{"at", 1e300}, {"freq", 1e300}, {"amp", 1e300}, {"len", 1e300}}}}},
    };
    for (const nlohmann::json& layer : layers) {
        SCOPED_TRACE(layer.dump());
        // Both recipes fix the length at 0.5 s, so the size of the result is known whatever the
        // layer asks for. The second one adds the crossfade loop and the repeat, which take the
        // same layer through further steps of the rendering.
        nlohmann::json doc = {
            {"sampleRate", 1e300},
            {"sounds",
             {Recipe("odd", {{"length", 0.5}, {"peak", 1e300}}, layer),
              Recipe("odder",
                     {{"length", 0.5},
                      {"loop", "crossfade"},
                      {"repeat", {{"count", 2}, {"pitchEnd", 1e300}, {"gainEnd", -1e300}}}},
                     layer)}}};
        SoundBank bank = RenderSoundBank(doc, "sounds.json");
        for (const AudioClipPtr& clip : bank.Clips()) {
            EXPECT_EQ(clip->SampleRate(), 44100);
            // The absurd sample rate comes out as 44100, and 0.5 s of that is 22050 samples.
            // Neither the crossfade nor the second repeat may change the length.
            EXPECT_EQ(clip->Samples()->size(), 22050u);
        }
    }
}

}  // namespace
}  // namespace synth_test
}  // namespace engine

/*
 * Turns the loaders' messages into a log file and a full-screen text panel. Show writes the log
 * first, because the text ends by naming the place where all messages can be read, then builds
 * canvas, panel and label from the outside in.
 */
#include "scenes/ContentRefusal.h"

#include <filesystem>

#include <fmt/format.h>

#include "engine/log/Log.h"
#include "engine/store/DataFolder.h"
#include "engine/store/SafeFile.h"
#include "engine/text/Font.h"
#include "engine/text/Text.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace ContentRefusal {
namespace {

const engine::Color kPanel{0.133f, 0.098f, 0.216f, 1.0f};
const engine::Color kWriting{0.953f, 0.933f, 0.984f, 1.0f};
// A message longer than this is cut on the screen; the log file keeps it whole.
constexpr size_t kShownLength = 240;

// Stretches the object over its parent, less the margin on each side. The size delta is relative
// to the anchors, so it is negative: a margin of 80 by 160 gives -160 by -320, which leaves 920 by
// 2020 of a 1080 by 2340 parent.
engine::RectTransform& Fill(engine::Object& o, glm::vec2 margin) {
    auto& rect = o.AddComponent<engine::RectTransform>();
    rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect.SetPivot({0.5f, 0.5f});
    rect.SetSizeDelta(-2.0f * margin);
    rect.SetAnchoredPosition({0.0f, 0.0f});
    return rect;
}

// Where the messages were written, or empty when they could not be.
std::string WriteLog(const std::vector<std::string>& errors) {
    std::filesystem::path folder = engine::DataFolder();
    // An empty result, here or after a failed write, makes Show point to standard error instead of
    // a file.
    if (folder.empty()) return {};
    std::filesystem::path path = folder / kLogFileName;
    std::error_code ec;
    // The error code is not examined, only kept from becoming an exception: if the folder could
    // not be made, the write below fails and reports why.
    std::filesystem::create_directories(folder, ec);
    std::string text;
    for (const std::string& e : errors) text += e + '\n';
    // Made afresh and renamed into place: a link or a pipe planted at the log's name is
    // replaced, never written through (nor waited on).
    engine::RemoveStaleTempFiles(folder, kLogFileName);
    std::string why;
    if (!engine::ReplaceFile(path, text, why)) {
        engine::Log::Warning("Could not write the content messages to {0} ({1})", path.string(),
                             why);
        return {};
    }
    return path.string();
}

}  // namespace

std::string Show(const std::vector<std::string>& errors) {
    std::string logPath = WriteLog(errors);
    std::string text = "The game's content was refused, so there is nothing to play.\n";
    // Both limits apply: with 7 messages the first 4 are listed and the line after them says 3
    // more. An empty list still yields the heading and the closing lines.
    for (size_t i = 0; i < errors.size() && i < kShownMessages; ++i) {
        std::string line = errors[i];
        // The limit counts bytes before the dots: a message of 300 is shown as 240 plus three
        // dots, one of exactly 240 unchanged.
        if (line.size() > kShownLength) line = line.substr(0, kShownLength) + "...";
        text += "\n" + line + "\n";
    }
    if (errors.size() > kShownMessages) {
        text += fmt::format("\n... and {0} more.\n", errors.size() - kShownMessages);
    }
    text += logPath.empty() ? "\nAll messages are in the game's log (standard error).\n"
                            : fmt::format("\nAll messages are in {0}\n", logPath);
    text += "\nClose the window to quit.";

    engine::Object& canvasObject = engine::CreateObject(kObjectName);
    // Above every overlay of the game screen.
    canvasObject.AddComponent<engine::Canvas>().sortingOrder = 100;
    canvasObject.AddComponent<engine::CanvasScaler>().referenceResolution = {1080.0f, 2340.0f};
    engine::Object& panel = engine::CreateObject("Panel");
    panel.GetTransform().SetParent(&canvasObject.GetTransform(), false);
    Fill(panel, {0.0f, 0.0f});
    panel.AddComponent<engine::Image>().color = kPanel;
    engine::Object& writing = engine::CreateObject("Messages");
    writing.GetTransform().SetParent(&panel.GetTransform(), false);
    Fill(writing, {80.0f, 160.0f});
    auto& label = writing.AddComponent<engine::Text>();
    label.text = text;
    label.font = engine::Font::Find("DejaVu Sans");
    label.color = kWriting;
    // Message lengths vary widely, so the label wraps and picks its own size between the two
    // bounds below.
    label.wrapping = true;
    label.autoSize = true;
    label.fontSizeMin = 18.0f;
    label.fontSizeMax = 40.0f;
    label.alignV = engine::TextAlignV::Top;
    return text;
}

}  // namespace ContentRefusal

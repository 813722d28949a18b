/*
 * Keeps one process-wide list of layer names whose indexes are the drawing order, with "Default"
 * kept present so that a lookup of an unknown name has a place to fall back to.
 */
#include "engine/render/SortingLayers.h"

#include <algorithm>
#include <set>

#include "engine/log/Log.h"

namespace engine::SortingLayers {
namespace {

std::vector<std::string>& List() {
    static std::vector<std::string> list{kDefault};
    return list;
}

std::set<std::string, std::less<>>& Warned() {
    static std::set<std::string, std::less<>> warned;
    return warned;
}

}  // namespace

void Define(const std::vector<std::string>& namesInDrawOrder) {
    // Built aside and then moved in, so passing Names() itself works. A repeated name keeps its
    // first place: {"A", "B", "A"} gives Default 0, A 1, B 2.
    std::vector<std::string> list;
    for (const std::string& name : namesInDrawOrder) {
        if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
    }
    if (std::find(list.begin(), list.end(), kDefault) == list.end()) {
        list.insert(list.begin(), kDefault);
    }
    List() = std::move(list);
    Warned().clear();
}

const std::vector<std::string>& Names() {
    return List();
}

bool Exists(std::string_view name) {
    const auto& list = List();
    return std::find(list.begin(), list.end(), name) != list.end();
}

int ValueOf(std::string_view name) {
    const auto& list = List();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == name) return static_cast<int>(i);
    }
    if (Warned().insert(std::string(name)).second) {
        Log::Warning("Sorting layer \"{0}\" is not defined; drawing it on \"{1}\"", name, kDefault);
    }
    // Recurses once at most, since the list holds kDefault from its first use on.
    return ValueOf(kDefault);
}

}  // namespace engine::SortingLayers

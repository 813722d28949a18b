#pragma once
// Tweens described by name and value pairs, on a scene object:
//
//   engine::NamedTweens::ScaleTo(piece, {{"x", 0.9f}, {"y", 0.9f}, {"z", 0.9f},
//                                        {"time", 0.25f}, {"easetype", "easeinoutquad"}});
//   engine::NamedTweens::ValueTo(track, {{"from", 0.0f}, {"to", 1.0f}, {"time", 0.75f},
//                                        {"onupdate", "ChangeSplineExtrudeValue"}});
//
// Keys: "x", "y", "z" (or "scale" / "position" as a vector), "time" (seconds, default 1),
// "delay", "easetype" (default out-quad), "islocal" (move in the parent's space),
// "ignoretimescale", and for ValueTo "from", "to" and "onupdate": the name of a float operation
// that the object's components registered (see FloatOperations). The tweens carry the object as
// their target.
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/tween/Tween.h"

namespace engine {

class TweenArg {
  public:
    enum class Kind { Number, Text, Vector, Flag };
    TweenArg(float v) : kind_(Kind::Number), number_(v) {}
    TweenArg(double v) : kind_(Kind::Number), number_(static_cast<float>(v)) {}
    TweenArg(int v) : kind_(Kind::Number), number_(static_cast<float>(v)) {}
    TweenArg(const char* v) : kind_(Kind::Text), text_(v) {}
    TweenArg(std::string v) : kind_(Kind::Text), text_(std::move(v)) {}
    TweenArg(const glm::vec3& v) : kind_(Kind::Vector), vector_(v) {}
    TweenArg(bool v) : kind_(Kind::Flag), flag_(v) {}

    Kind GetKind() const { return kind_; }
    float Number() const { return number_; }
    const std::string& Text() const { return text_; }
    const glm::vec3& Vector() const { return vector_; }
    bool Flag() const { return kind_ == Kind::Flag ? flag_ : number_ != 0.0f; }

  private:
    Kind kind_;
    float number_ = 0.0f;
    std::string text_;
    glm::vec3 vector_{0.0f};
    bool flag_ = false;
};

using TweenArgs = std::map<std::string, TweenArg, std::less<>>;

// A component that offers float operations by name, for value tweens (and anything else that
// calls by name). Derive from it beside Component and register in the constructor.
class FloatOperations {
  public:
    virtual ~FloatOperations() = default;
    void RegisterFloatOperation(std::string name, std::function<void(float)> operation);
    // True when this component has the operation (and it ran).
    bool InvokeFloatOperation(std::string_view name, float value);

  private:
    std::vector<std::pair<std::string, std::function<void(float)>>> operations_;
};

// Calls the named float operation on every component of the object that has it; false (and a
// warning) when none has.
bool SendFloat(Object& object, std::string_view operation, float value, bool warnIfNone = true);

namespace NamedTweens {
Tween ScaleTo(Object& object, const TweenArgs& args);
Tween MoveTo(Object& object, const TweenArgs& args);
Tween ValueTo(Object& object, const TweenArgs& args);
}  // namespace NamedTweens

}  // namespace engine

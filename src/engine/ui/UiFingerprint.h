#pragma once
// A byte record of what a canvas's layout and raycasts read. A record is made once after a
// layout; each later look walks the same inputs and compares them with it in place, stopping at
// the first difference. A match means every value is bit for bit the same, so a layout would
// change nothing and raycasts answer as they did.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace engine {

class UiFingerprint {
  public:
    // Values added from here on make a new record.
    void Record() {
        bytes_.clear();
        verifying_ = false;
        same_ = true;
    }
    // Values added from here on are compared with the record.
    void Verify() {
        verifying_ = true;
        cursor_ = 0;
        same_ = true;
    }
    // While verifying: a value already differed, so the rest need not be read.
    bool Differs() const { return !same_; }
    // After verifying: every value matched and none is missing.
    bool Matches() const { return same_ && cursor_ == bytes_.size(); }

    // Plain values only, added one field at a time: a struct's padding would hold noise.
    template <typename T>
    void Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* p = reinterpret_cast<const std::byte*>(&value);
        if (!verifying_) {
            bytes_.insert(bytes_.end(), p, p + sizeof(T));
        } else if (same_) {
            same_ = cursor_ + sizeof(T) <= bytes_.size() &&
                    std::memcmp(bytes_.data() + cursor_, p, sizeof(T)) == 0;
            cursor_ += sizeof(T);
        }
    }
    void AddAddress(const void* p) { Add(reinterpret_cast<uintptr_t>(p)); }

  private:
    std::vector<std::byte> bytes_;
    size_t cursor_ = 0;
    bool verifying_ = false;
    bool same_ = true;
};

}  // namespace engine

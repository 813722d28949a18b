#pragma once
// A byte record of what a canvas's layout and raycasts read. Two records compare equal only
// when every value in them is bit for bit the same, so equal records promise that a layout
// would change nothing and that raycasts answer as they did.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace engine {

class UiFingerprint {
  public:
    void Clear() { bytes_.clear(); }

    // Plain values only, added one field at a time: a struct's padding would hold noise.
    template <typename T>
    void Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        size_t at = bytes_.size();
        bytes_.resize(at + sizeof(T));
        std::memcpy(bytes_.data() + at, &value, sizeof(T));
    }
    void AddAddress(const void* p) { Add(reinterpret_cast<uintptr_t>(p)); }

    bool operator==(const UiFingerprint& other) const { return bytes_ == other.bytes_; }
    void Swap(UiFingerprint& other) noexcept { bytes_.swap(other.bytes_); }

  private:
    std::vector<std::byte> bytes_;
};

}  // namespace engine

/*
 * Turns a store's text into one flat JSON object by handling the events of nlohmann's SAX parser.
 * Parse clears the state and runs the parser; key remembers the current name, Value files a plain
 * value under it, and a depth counter lets nested lists and objects pass unread. A handler that
 * returns false stops the parse, and Parse then empties what was gathered, so a failure leaves
 * only its reason.
 */
#include "engine/store/StoreText.h"

#include "engine/log/Log.h"

namespace engine {

ReadResult ReadStoreText(const std::filesystem::path& path, std::string& text, std::string& why) {
    return ReadRegularFile(path, kMaxStoreFileBytes, text, why);
}

bool FlatObjectReader::Parse(const std::string& text) {
    values_ = nlohmann::json::object();
    open_ = closed_ = false;
    nestedDepth_ = 0;
    skipped_.clear();
    why_.clear();
    // The last argument makes the parser strict: text after the closing brace is an error, not
    // ignored.
    bool ok = nlohmann::json::sax_parse(text, this, nlohmann::json::input_format_t::json, true);
    if (ok && !closed_) ok = Fail("not a JSON object");
    if (!ok && why_.empty()) why_ = "not a flat JSON object";
    if (!ok) {
        values_ = nlohmann::json::object();
        skipped_.clear();
    }
    return ok;
}

// The first reason wins, so a later, more general failure never hides the one that stopped the
// parse.
bool FlatObjectReader::Fail(std::string why) {
    if (why_.empty()) why_ = std::move(why);
    return false;
}

// Values inside a nested one are dropped but count as success, so the parse goes on. A repeated
// key overwrites its earlier value.
bool FlatObjectReader::Value(nlohmann::json value) {
    if (nestedDepth_ > 0) return true;
    if (!open_) return Fail("not a JSON object");
    values_[key_] = std::move(value);
    return true;
}

bool FlatObjectReader::null() {
    return Value(nullptr);
}
bool FlatObjectReader::boolean(bool value) {
    return Value(value);
}
bool FlatObjectReader::number_integer(nlohmann::json::number_integer_t value) {
    return Value(value);
}
bool FlatObjectReader::number_unsigned(nlohmann::json::number_unsigned_t value) {
    return Value(value);
}
bool FlatObjectReader::number_float(nlohmann::json::number_float_t value, const std::string&) {
    return Value(value);
}
bool FlatObjectReader::string(std::string& value) {
    return Value(std::move(value));
}
bool FlatObjectReader::binary(nlohmann::json::binary_t&) {
    return Fail("holds binary data");
}

bool FlatObjectReader::OpenNested() {
    if (!open_) return Fail("not a JSON object");
    ++nestedDepth_;
    return true;
}

bool FlatObjectReader::CloseNested() {
    if (nestedDepth_ == 0) return Fail("not a JSON object");
    // Only the outermost close names the key: for "a": [[1], 2] the depth runs 1, 2, 1, 0 and "a"
    // is recorded once. key_ is still "a" because key() ignores names met while nested.
    if (--nestedDepth_ == 0) skipped_.push_back(key_);
    return true;
}

bool FlatObjectReader::start_object(std::size_t) {
    if (open_) return OpenNested();
    if (closed_) return Fail("not a JSON object");
    open_ = true;
    return true;
}

bool FlatObjectReader::key(std::string& key) {
    if (nestedDepth_ > 0) return true;
    // At the limit a key already held may still come again, as it replaces a value and adds none.
    if (values_.size() >= kMaxStoreKeys && !values_.contains(key)) {
        return Fail(fmt::format("holds more than {0} keys", kMaxStoreKeys));
    }
    key_ = std::move(key);
    return true;
}

bool FlatObjectReader::end_object() {
    if (nestedDepth_ > 0) return CloseNested();
    open_ = false;
    closed_ = true;
    return true;
}

bool FlatObjectReader::start_array(std::size_t) {
    return OpenNested();
}
bool FlatObjectReader::end_array() {
    return CloseNested();
}

bool FlatObjectReader::parse_error(std::size_t, const std::string&,
                                   const nlohmann::detail::exception& error) {
    return Fail(error.what());
}

}  // namespace engine

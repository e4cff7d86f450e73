/*
 * Gives the input loaders one error convention: a bool result plus an error string that may be
 * null. Fail returns false in every case, so a reader can report and leave with a single return
 * statement.
 */
#include "engine/input/InputJson.h"

#include "engine/json/JsonRead.h"

namespace hc::input_json {

bool ReadFile(const std::string& path, nlohmann::json& out, std::string* error) {
    std::string e;
    if (ReadJsonFile(path, path, out, e)) return true;
    if (error) *error = e;
    return false;
}

bool Fail(std::string* error, std::string_view file, std::string_view path,
          std::string_view expectation) {
    if (error) *error = LoadErrorLine(file, path, "expected " + std::string(expectation));
    return false;
}

std::string Child(std::string_view path, std::string_view member) {
    return PointerChild(path, member);
}

std::string Child(std::string_view path, size_t index) {
    return PointerChild(path, index);
}

}  // namespace hc::input_json

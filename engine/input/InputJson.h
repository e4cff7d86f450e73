#pragma once
// Small helpers shared by the input map and input script readers: reading a JSON file and
// building the one-line "file: path: expected ..." messages. Internal to hc_input.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace hc::input_json {

// Reads and parses `path`. On failure sets `error` ("file: cannot open" or the syntax error
// with its byte offset) and returns false.
bool ReadFile(const std::string& path, nlohmann::json& out, std::string* error);

// Sets `error` to "file: path: expected ..." ("/" for the root) and returns false.
bool Fail(std::string* error, std::string_view file, std::string_view path,
          std::string_view expectation);

// JSON pointer of a member: Child("/axes", "Mouse X") == "/axes/Mouse X" (with ~ and / escaped).
std::string Child(std::string_view path, std::string_view member);
std::string Child(std::string_view path, size_t index);

}  // namespace hc::input_json

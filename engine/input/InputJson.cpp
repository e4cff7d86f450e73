#include "engine/input/InputJson.h"

#include <fstream>
#include <sstream>

namespace hc::input_json {

bool ReadFile(const std::string& path, nlohmann::json& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot open the file";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        out = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        if (error)
            *error = path + ": byte " + std::to_string(e.byte) + ": expected valid JSON (" +
                     e.what() + ")";
        return false;
    }
    return true;
}

bool Fail(std::string* error, std::string_view file, std::string_view path,
          std::string_view expectation) {
    if (error) {
        *error = std::string(file) + ": " + (path.empty() ? std::string("/") : std::string(path)) +
                 ": expected " + std::string(expectation);
    }
    return false;
}

std::string Child(std::string_view path, std::string_view member) {
    std::string out(path);
    out += '/';
    for (char c : member) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string Child(std::string_view path, size_t index) {
    return std::string(path) + "/" + std::to_string(index);
}

}  // namespace hc::input_json

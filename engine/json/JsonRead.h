#pragma once
// Reading JSON files safely, shared by every loader (scenes, templates, project settings, input
// map and scripts, animator controllers, timelines, links). Whatever a file holds, reading it
// gives either a document or one error line "<file>: <JSON pointer>: expected ..."; no library
// exception, stack overflow or silently merged member gets past it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace hc {

// Deepest nesting of lists and objects a file may have. The game's deepest files (scenes with
// nested children) stay far below it; the limit keeps recursive readers off the end of the stack.
constexpr int kMaxJsonDepth = 96;

// The one error line of every loader: "<file>: <pointer>: <what>" ("/" for an empty pointer).
// `what` starts with "expected ..." or names the fault ("unknown key ...").
std::string LoadErrorLine(std::string_view file, std::string_view pointer, std::string_view what);

// JSON pointer of a member ("/axes" + "Mouse X" -> "/axes/Mouse X", with ~ and / escaped) or of a
// list item. Member names are cut and escaped as in log lines.
std::string PointerChild(std::string_view parent, std::string_view member);
std::string PointerChild(std::string_view parent, std::size_t index);

struct JsonParseResult {
    nlohmann::json value;
    std::string error;  // empty on success; else the one error line
    bool ok() const { return error.empty(); }
};

// Parses `text` as the content of `file`. Fails (one error line naming the place) on a syntax
// error, a number out of range (1e999), nesting deeper than `maxDepth`, or a member given twice in
// one object (the library would keep the last silently).
JsonParseResult ParseJsonText(std::string_view text, std::string_view file,
                              int maxDepth = kMaxJsonDepth);

// Reads the file at `path` and parses it as above; `displayName` names it in errors.
JsonParseResult ReadJsonFile(const std::string& path, std::string_view displayName,
                             int maxDepth = kMaxJsonDepth);

// The same, filling `out` and `error`; false on failure.
bool ReadJsonFile(const std::string& path, std::string_view displayName, nlohmann::json& out,
                  std::string& error);

// True when `j` nests no deeper than `maxDepth` (checked without recursion), for documents built
// in memory rather than parsed.
bool JsonDepthWithin(const nlohmann::json& j, int maxDepth = kMaxJsonDepth);

// Runs `read`; a library exception it throws (a type error, a missing member read with at())
// comes back as the "expected ..." text for an error line. Empty when `read` went through.
template <class Fn>
std::string CatchJsonFault(Fn&& read);

// ---- numbers in range: each returns nullopt when `j` is not a number of that range; the
// matching Expect...() text says what was expected, for the error line.

// A finite number that fits a float (1e39 would become infinity).
std::optional<float> JsonFloat(const nlohmann::json& j);
// A finite double.
std::optional<double> JsonDouble(const nlohmann::json& j);
// A whole number in [lo, hi] (1e15 given to an int field is refused, not wrapped). A number
// written with a fraction part of zero (3.0) counts as whole.
std::optional<long long> JsonInteger(const nlohmann::json& j, long long lo, long long hi);
std::string ExpectFloatText();
std::string ExpectIntegerText(long long lo, long long hi);
// What kind of value `j` is, for "got ..." in error lines ("a string", "a whole number", ...).
std::string JsonKindName(const nlohmann::json& j);
// The same, but numbers as themselves ("1e+39"), for range errors.
std::string JsonGot(const nlohmann::json& j);

// ---- implementation

// The library's message without its "[json.exception...]" prefix, escaped and cut.
std::string JsonLibraryMessage(const nlohmann::json::exception& e);
std::string DescribeJsonException(const nlohmann::json::exception& e);

template <class Fn>
std::string CatchJsonFault(Fn&& read) {
    try {
        read();
        return {};
    } catch (const nlohmann::json::exception& e) {
        return "expected " + DescribeJsonException(e);
    }
}

}  // namespace hc

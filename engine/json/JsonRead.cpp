/*
 * Turns JSON text into a parsed value or one error line that says where parsing stopped, and
 * checks values that are already parsed. The file readers load the whole text and pass it to the
 * text parser, which runs the library with a callback. That callback keeps a stack of the open
 * lists and objects, so after a throw, its own or the library's, the stack still describes the
 * place and supplies the pointer for the error line. The number readers work on finished values
 * and return empty on a refusal, leaving the error text to their caller.
 */
#include "engine/json/JsonRead.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "engine/log/LogText.h"

namespace hc {

using json = nlohmann::json;

std::string LoadErrorLine(std::string_view file, std::string_view pointer, std::string_view what) {
    std::string out(file);
    out += ": ";
    out += pointer.empty() ? std::string_view("/") : pointer;
    out += ": ";
    out += what;
    return out;
}

// Escapes in one pass over the text ShowInput returns, so a ~ written as part of an escape is not
// escaped again: "a/b~c" under "/x" gives "/x/a~1b~0c".
std::string PointerChild(std::string_view parent, std::string_view member) {
    std::string out(parent);
    out += '/';
    for (char c : ShowInput(member, 80)) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string PointerChild(std::string_view parent, std::size_t index) {
    return std::string(parent) + "/" + std::to_string(index);
}

std::string JsonLibraryMessage(const json::exception& e) {
    std::string what = e.what();
    // "[json.exception.type_error.302] type must be ..." -> "type must be ..."
    if (!what.empty() && what[0] == '[') {
        // Only the first "] " ends the prefix, so brackets later in the message survive.
        auto close = what.find("] ");
        if (close != std::string::npos) what = what.substr(close + 2);
    }
    return ShowInput(what, 200);
}

// The text has no leading "expected "; callers put it in front.
std::string DescribeJsonException(const json::exception& e) {
    return "a value of the right kind (" + JsonLibraryMessage(e) + ")";
}

namespace {

// Thrown from the parse callback to stop at the first fault; carries the finished error text.
struct StopParse {
    // Holds only the part after the pointer; ParseJsonText adds the file and the place when it
    // catches this.
    std::string what;
};

// Where the parser is, for error lines, and the members seen in each open object.
class ParseTracker {
  public:
    explicit ParseTracker(int maxDepth) : maxDepth_(maxDepth) {}

    bool operator()(int depth, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
            case json::parse_event_t::array_start:
                // `depth` counts the containers already open, 0 for the outermost, so a limit of
                // 96 accepts 96 levels and refuses the 97th. Throwing before the push leaves the
                // pointer at the spot where the refused container would start.
                if (depth >= maxDepth_)
                    throw StopParse{"expected lists and objects nested at most " +
                                    std::to_string(maxDepth_) + " deep"};
                frames_.push_back({event == json::parse_event_t::array_start, 0, {}, {}});
                break;
            case json::parse_event_t::key: {
                Frame& f = frames_.back();
                // Stored before the duplicate check, so the error's pointer ends in the repeated
                // member.
                f.key = parsed.get<std::string>();
                if (!f.keys.insert(f.key).second)
                    throw StopParse{"expected each member once, \"" + ShowInput(f.key, 80) +
                                    "\" is given twice"};
                break;
            }
            case json::parse_event_t::value:
                ElementDone();
                break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                // The closed container leaves the stack first, because it is itself one finished
                // item of the list around it.
                if (!frames_.empty()) frames_.pop_back();
                ElementDone();
                break;
        }
        // Returning false would make the library discard the value.
        return true;
    }

    // A list adds its count of finished items, which is the index of the item being read. A fault
    // at "frame" in the second event gives "/events/1/frame". An object whose first key has not
    // been read adds nothing.
    std::string Pointer() const {
        std::string out;
        for (const Frame& f : frames_) {
            if (f.array)
                out = PointerChild(out, f.count);
            else if (!f.keys.empty())
                out = PointerChild(out, f.key);
        }
        return out.empty() ? "/" : out;
    }

  private:
    // The push in object_start and array_start fills these by position, so their order matters.
    struct Frame {
        bool array = false;
        std::size_t count = 0;  // finished items of a list
        std::string key;        // member being read in an object
        std::set<std::string> keys;
    };
    void ElementDone() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().count;
    }

    int maxDepth_;
    std::vector<Frame> frames_;
};

}  // namespace

JsonParseResult ParseJsonText(std::string_view text, std::string_view file, int maxDepth) {
    JsonParseResult r;
    // Lives outside the try block and is captured by reference, so the handlers can still ask it
    // for the place after the parser has unwound.
    ParseTracker tracker(maxDepth);
    // The handlers for the specific library exceptions must stay ahead of the one for their base
    // class, which would otherwise take them all.
    try {
        r.value = json::parse(text.begin(), text.end(),
                              [&tracker](int depth, json::parse_event_t event, json& parsed) {
                                  return tracker(depth, event, parsed);
                              });
    } catch (const StopParse& s) {
        r.value = nullptr;
        r.error = LoadErrorLine(file, tracker.Pointer(), s.what);
    } catch (const json::parse_error& e) {
        r.value = nullptr;
        r.error = LoadErrorLine(file, tracker.Pointer(),
                                "expected valid JSON (" + JsonLibraryMessage(e) + ")");
    } catch (const json::out_of_range& e) {
        r.value = nullptr;
        r.error = LoadErrorLine(
            file, tracker.Pointer(),
            "expected a number within the range of a double (" + JsonLibraryMessage(e) + ")");
    } catch (const json::exception& e) {
        r.value = nullptr;
        r.error = LoadErrorLine(file, tracker.Pointer(), "expected " + DescribeJsonException(e));
    }
    return r;
}

JsonParseResult ReadJsonFile(const std::string& path, std::string_view displayName, int maxDepth) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        JsonParseResult r;
        r.error = std::string(displayName) + ": cannot open the file";
        return r;
    }
    std::stringstream ss;
    // An empty file leaves the text empty, which the parser then reports as invalid JSON.
    ss << in.rdbuf();
    return ParseJsonText(ss.str(), displayName, maxDepth);
}

bool ReadJsonFile(const std::string& path, std::string_view displayName, json& out,
                  std::string& error) {
    JsonParseResult r = ReadJsonFile(path, displayName);
    if (!r.ok()) {
        // On failure `out` keeps its old value; on success `error` is left as it was.
        error = std::move(r.error);
        return false;
    }
    out = std::move(r.value);
    return true;
}

// Only lists and objects count as levels, even empty ones: [[1]] has depth 2, and a bare number
// passes any limit.
bool JsonDepthWithin(const json& j, int maxDepth) {
    std::vector<std::pair<const json*, int>> todo{{&j, 1}};
    while (!todo.empty()) {
        // Copied, not referenced, since pop_back destroys the entry.
        auto [node, depth] = todo.back();
        todo.pop_back();
        if (!node->is_structured()) continue;
        if (depth > maxDepth) return false;
        for (const json& child : *node) todo.push_back({&child, depth + 1});
    }
    return true;
}

std::optional<double> JsonDouble(const json& j) {
    if (!j.is_number()) return std::nullopt;
    double v = j.get<double>();
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<float> JsonFloat(const json& j) {
    auto d = JsonDouble(j);
    // Compared as a double before the cast; tiny values such as 1e-50 pass and become 0.
    if (!d || std::fabs(*d) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(*d);
}

std::optional<long long> JsonInteger(const json& j, long long lo, long long hi) {
    // Must come before the is_number_integer test, which is also true for unsigned values. Above
    // the signed maximum the cast would wrap, turning 18446744073709551615 into -1.
    if (j.is_number_unsigned()) {
        auto u = j.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            return std::nullopt;
        long long v = static_cast<long long>(u);
        if (v < lo || v > hi) return std::nullopt;
        return v;
    }
    if (j.is_number_integer()) {
        long long v = j.get<long long>();
        if (v < lo || v > hi) return std::nullopt;
        return v;
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // Compare as doubles first: casting an out-of-range double to an integer is undefined.
        constexpr double kEdge = 9.2233720368547758e18;  // 2^63
        // The largest long long rounds up to 2^63 as a double, so comparing with `hi` alone would
        // let 2^63 through to the cast; hence >= at the top. -2^63 is exact and fits, hence < at
        // the bottom.
        if (!std::isfinite(d) || d != std::floor(d) || d >= kEdge || d < -kEdge ||
            d < static_cast<double>(lo) || d > static_cast<double>(hi))
            return std::nullopt;
        return static_cast<long long>(d);
    }
    return std::nullopt;
}

std::string ExpectFloatText() {
    return "a finite number within +-3.4e38";
}

std::string ExpectIntegerText(long long lo, long long hi) {
    return "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
}

// Goes by the stored type, so 3.0 is "a number" here although JsonInteger accepts it as whole.
std::string JsonKindName(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "a whole number";
        case json::value_t::number_float:
            return "a number";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        default:
            return "something else";
    }
}

// Only numbers are dumped, so a long string or a big object never lands in the error line.
std::string JsonGot(const json& j) {
    return j.is_number() ? ShowInput(j.dump(), 40) : JsonKindName(j);
}

}  // namespace hc

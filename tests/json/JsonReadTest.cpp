/*
 * Gives ParseJsonText whole texts and compares the one-line error it returns, which opens with the
 * file name passed in and the path of the value at fault. The remaining tests call the smaller
 * helpers directly. JsonFloat and JsonInteger answer nullopt for a value that does not fit,
 * JsonDepthWithin checks a value that was built without parsing, and CatchJsonFault turns a
 * library exception into text. Nested supplies lists of a chosen depth to both the text and the
 * in-memory depth checks.
 */
#include "engine/json/JsonRead.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/reflect/TypeBuilder.h"

namespace hc {
namespace {

struct ParseCase {
    const char* name;
    std::string text;
    std::string error;  // the whole line, or "" for a document that reads
};

// Nested(3) gives "[[[]]]", so the depth counts the innermost empty list too.
std::string Nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']');
}

TEST(JsonReadTest, EveryFaultOfTheTextIsOneLineNamingThePlace) {
    // The path names the first list beyond the limit, with one /0 for each list around it. Reading
    // stops there, so 97 and 90000 levels give the same line.
    const std::string deep =
        "f.json: /0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/"
        "0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/"
        "0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0: "
        "expected lists and objects nested at most 96 deep";
    // The last text holds the JSON escape for a line break, so the decoded member name contains a
    // real one. The error has to show it escaped again to stay on one line.
    const ParseCase cases[] = {
        {"fine", R"({"a": [1, {"b": 2.5}], "c": "x"})", ""},
        {"number too large for a double (whole file)", "1e999",
         "f.json: /: expected a number within the range of a double (number overflow parsing "
         "'1e999')"},
        {"number too large inside a list", R"({"p": [0, 1e999]})",
         "f.json: /p/1: expected a number within the range of a double (number overflow "
         "parsing '1e999')"},
        {"member given twice", R"({"a": 1, "b": {"c": 1, "c": 2}})",
         "f.json: /b/c: expected each member once, \"c\" is given twice"},
        {"nesting just inside the limit", Nested(96), ""},
        {"nesting one too deep", Nested(97), deep},
        {"nesting deep enough to overflow a recursive reader", Nested(90000), deep},
        {"a twice-given member's name cannot forge a line", "{\"a\\nb\": 1, \"a\\nb\": 2}",
         "f.json: /a\\nb: expected each member once, \"a\\nb\" is given twice"},
    };
    for (const ParseCase& c : cases) {
        JsonParseResult r = ParseJsonText(c.text, "f.json");
        EXPECT_EQ(r.error, c.error) << c.name;
    }
}

TEST(JsonReadTest, SyntaxErrorsSayWhereAndWhat) {
    JsonParseResult r = ParseJsonText("{\"objects\": [{\"name\": tru}]}", "s.json");
    // rfind with position 0 can match only at the start, so this is a prefix check. The library's
    // own wording follows the bracket and is left out of the comparison.
    EXPECT_EQ(r.error.rfind("s.json: /objects/0/name: expected valid JSON (", 0), 0u) << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos);
}

TEST(JsonReadTest, AMissingFileIsOneLine) {
    EXPECT_EQ(ParseJsonText("", "e.json").ok(), false);
    // The error carries the second argument, the name to show, and not the path used to open the
    // file.
    EXPECT_EQ(ReadJsonFile("/nonexistent/x.json", "x.json").error, "x.json: cannot open the file");
}

TEST(JsonReadTest, NumbersOutsideTheirRangeAreRefused) {
    using nlohmann::json;
    // 1e39 is a valid double but lies above the largest float, about 3.4e38.
    EXPECT_EQ(JsonFloat(json::parse("1e39")), std::nullopt);
    EXPECT_EQ(JsonFloat(json::parse("-3e38")), -3e38f);
    EXPECT_EQ(JsonFloat(json("x")), std::nullopt);
    struct IntCase {
        const char* text;
        long long lo, hi;
        std::optional<long long> expected;
    };
    // A whole value written as a float passes, so 3.0 gives 3 while 3.5 is refused. 2147483648 is
    // INT_MAX + 1. 18446744073709551615 is 2^64 - 1, which would turn into -1 if cast to a signed
    // 64-bit integer, and 9.3e18 is just above LLONG_MAX, about 9.22e18.
    const IntCase cases[] = {
        {"7", 0, 10, 7},
        {"3.0", 0, 10, 3},
        {"3.5", 0, 10, std::nullopt},
        {"-1", 0, 10, std::nullopt},
        {"1e15", INT_MIN, INT_MAX, std::nullopt},
        {"2147483648", INT_MIN, INT_MAX, std::nullopt},
        {"18446744073709551615", LLONG_MIN, LLONG_MAX, std::nullopt},
        {"9.3e18", LLONG_MIN, LLONG_MAX, std::nullopt},
        {"true", 0, 10, std::nullopt},
    };
    for (const IntCase& c : cases)
        EXPECT_EQ(JsonInteger(json::parse(c.text), c.lo, c.hi), c.expected) << c.text;
}

TEST(JsonReadTest, DocumentsBuiltInMemoryAreDepthChecked) {
    nlohmann::json j = 1;
    // json::array wraps j explicitly, because plain braces around a single json value may copy it
    // instead of adding a level.
    for (int i = 0; i < 200; ++i) j = nlohmann::json::array({j});
    EXPECT_FALSE(JsonDepthWithin(j));
    EXPECT_TRUE(JsonDepthWithin(nlohmann::json::parse(Nested(96))));
}

TEST(JsonReadTest, LibraryErrorsWhileReadingBecomeAnExpectation) {
    nlohmann::json j = {{"in", "steep"}};
    float tangent = 0;
    // The default 0.0f applies only when the key is absent. Here the key exists with text in it,
    // so value() throws.
    std::string fault = CatchJsonFault([&] { tangent = j.value("in", 0.0f); });
    EXPECT_EQ(fault.rfind("expected a value of the right kind (type must be number", 0), 0u)
        << fault;
    EXPECT_EQ(CatchJsonFault([] {}), "");
}

}  // namespace
}  // namespace hc

/*
 * Pins down which addresses may be handed to the system opener and how refused ones are written to
 * the log. A table of named cases runs through IsOpenableUrl, which must accept http, https and
 * market addresses and give a reason for each refusal. EscapeForLog is tested on its own and also
 * keeps the table's failure messages printable.
 */
#include "engine/platform/UrlPolicy.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

struct UrlCase {
    const char* name;
    // A std::string rather than a char pointer, because one case holds a zero byte in the middle,
    // where a plain C string would end.
    std::string url;
    bool allowed;
};

class UrlPolicyTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlPolicyTest, AllowsOnlyWebAndStoreAddresses) {
    const UrlCase& c = GetParam();
    std::string why;
    EXPECT_EQ(IsOpenableUrl(c.url, &why), c.allowed) << EscapeForLog(c.url) << ": " << why;
    if (!c.allowed) {
        EXPECT_FALSE(why.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, UrlPolicyTest,
    ::testing::Values(
        UrlCase{"https", "https://example.com/privacy", true},
        UrlCase{"http", "http://example.com", true},
        UrlCase{"market", "market://details?id=com.example.herocity", true},
        UrlCase{"store_query", "https://play.example.com/store/apps/details?id=com.example.game",
                true},
        UrlCase{"upper_case_scheme", "HTTPS://example.com", true},
        UrlCase{"shell_characters_are_plain_text", "https://x/a;rm%20-rf?q=$(id)&b=`x`", true},
        UrlCase{"file", "file:///etc/passwd", false},
        UrlCase{"javascript", "javascript:alert(1)", false},
        UrlCase{"data", "data:text/html,<b>x</b>", false},
        UrlCase{"ftp", "ftp://example.com", false}, UrlCase{"option", "-flag", false},
        UrlCase{"option_looking_like_url", "--help=https://example.com", false},
        UrlCase{"newline", "https://x\nrm", false},
        UrlCase{"carriage_return", "https://x\r", false},
        UrlCase{"nul", std::string("https://x\0y", 11), false},
        UrlCase{"escape", "https://x\x1b[2J", false}, UrlCase{"tab", "https://x\ty", false},
        UrlCase{"space", "https://x y", false}, UrlCase{"delete_char", "https://x\x7f", false},
        UrlCase{"non_ascii", "https://ex\xc3\xa4mple.com", false}, UrlCase{"empty", "", false},
        UrlCase{"scheme_only", "https://", false}, UrlCase{"no_host", "https:///etc/passwd", false},
        UrlCase{"no_scheme", "example.com", false},
        UrlCase{"scheme_without_slashes", "https:example.com", false},
        UrlCase{"relative_path", "/usr/bin/xterm", false},
        UrlCase{"too_long", "https://x/" + std::string(2048, 'a'), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EscapeForLogTest, KeepsRefusedInputOnOneReadableLine) {
    EXPECT_EQ(EscapeForLog("https://x\nrm"), "https://x\\nrm");
    // The backslash is doubled so that a real backslash followed by n cannot be mistaken for an
    // escaped newline.
    EXPECT_EQ(EscapeForLog("a\r\tb\\c"), "a\\r\\tb\\\\c");
    // Bytes without a short escape become \x and two hex digits. The length of 3 keeps the zero
    // byte in the input.
    EXPECT_EQ(EscapeForLog(std::string("\x1b\0\xff", 3)), "\\x1b\\x00\\xff");
    EXPECT_EQ(EscapeForLog("plain https://x?a=1"), "plain https://x?a=1");
}

}  // namespace
}  // namespace hc

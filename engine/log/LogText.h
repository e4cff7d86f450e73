#pragma once
// Making outside text safe to quote in a log line: a value read from a file, a key or an address
// may hold line breaks (forging a second line) or be megabytes long.
#include <cstddef>
#include <string>
#include <string_view>

namespace hc {

// `text` with control characters, backslashes and bytes outside printable ASCII written as
// escapes (\n, \x1b, ...), so quoted input cannot forge or break log lines.
std::string EscapeForLog(std::string_view text);

// EscapeForLog of at most the first `maxBytes` bytes of `text`; a longer text ends in
// "... (N bytes)" with its full length, so a huge value costs a short line.
std::string ShowInput(std::string_view text, std::size_t maxBytes = 120);

}  // namespace hc

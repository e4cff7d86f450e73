#pragma once
// Which addresses the game may hand to the system's opener. Only web and store links pass; the
// address goes to another program as a plain argument, so anything that could be read as an
// option, a local file or a script is refused.
#include <string>
#include <string_view>

#include "engine/log/LogText.h"

namespace hc {

// True when `url` is an http://, https:// or market:// address (scheme in any case) with a
// non-empty place after "://", made only of printable ASCII without spaces, not starting with
// '-', and at most 2048 bytes. Otherwise false, with the reason in `why` (when given).
bool IsOpenableUrl(std::string_view url, std::string* why = nullptr);

}  // namespace hc

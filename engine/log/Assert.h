#pragma once
// HC_ASSERT(condition, message) marks a programmer error: in a debug build a broken invariant
// stops the program at once with file:line and the message; release builds drop the check.
// Faults in content (scenes, templates, settings) are not asserted: they log one line naming the
// file and the place, and the game goes on.
#include <cstdio>
#include <cstdlib>

namespace hc {

[[noreturn]] inline void AssertFailed(const char* condition, const char* message, const char* file,
                                      int line) {
    std::fprintf(stderr, "%s:%d: broken invariant: %s (%s)\n", file, line, message, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace hc

#ifdef NDEBUG
#define HC_ASSERT(condition, message) ((void)sizeof(!(condition)))
#else
#define HC_ASSERT(condition, message) \
    ((condition) ? (void)0 : ::hc::AssertFailed(#condition, message, __FILE__, __LINE__))
#endif

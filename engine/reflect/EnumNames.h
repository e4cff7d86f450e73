#pragma once
// Names of an enum's values for scenes and dumps. Give an enum its names next to its declaration:
//   HC_ENUM_NAMES(CapsuleAxis, {"X", 0}, {"Y", 1}, {"Z", 2})
#include <string>
#include <utility>
#include <vector>

namespace hc {

template <class E>
struct EnumNames;

}  // namespace hc

#define HC_ENUM_NAMES(E, ...)                                                        \
    template <>                                                                      \
    struct EnumNames<E> {                                                            \
        static const std::vector<std::pair<std::string, int>>& values() {            \
            static const std::vector<std::pair<std::string, int>> v = {__VA_ARGS__}; \
            return v;                                                                \
        }                                                                            \
    };

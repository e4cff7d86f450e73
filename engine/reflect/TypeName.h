#pragma once
// HC_TYPE(Name) inside a class body gives the class its reflection name.
#include <string_view>
#include <type_traits>

#define HC_TYPE(Name)                                    \
  public:                                                \
    static constexpr std::string_view kTypeName = #Name; \
    using TypeNameOwner = Name;                          \
                                                         \
  private:

namespace hc {
// True when T gives itself a name, not when it only inherits its base's: a subclass without
// HC_TYPE must not pass for its base.
template <class T>
concept NamedItself = requires {
    typename T::TypeNameOwner;
    requires std::is_same_v<typename T::TypeNameOwner, T>;
};
}  // namespace hc

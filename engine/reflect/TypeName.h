#pragma once
// HC_TYPE(Name) inside a class body gives the class its reflection name.
#include <string_view>

#define HC_TYPE(Name)                                    \
  public:                                                \
    static constexpr std::string_view kTypeName = #Name; \
                                                         \
  private:

// A review field list as plain strings, for comparing a whole list at once.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "field_list.h"

namespace orrindale::review {

inline std::vector<std::string> ToStrings(const FieldList& list) {
    std::vector<std::string> strings;
    strings.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        strings.emplace_back(list[i]);
    }
    return strings;
}

}  // namespace orrindale::review

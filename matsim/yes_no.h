#pragma once

#include <string_view>

namespace radon {

// The answers of the yes/no questions: the single letters, in either case, as typed.
inline bool isYesAnswer(std::string_view answer) {
    return answer == "Y" || answer == "y";
}
inline bool isNoAnswer(std::string_view answer) {
    return answer == "N" || answer == "n";
}

}  // namespace radon

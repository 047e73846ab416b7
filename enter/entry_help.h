#pragma once

#include <array>
#include <string_view>

#include "enter/entry_fields.h"

namespace radon {

class Console;

// The lines of a help page, from the second row of the window on.
using EntryHelpPage = std::array<std::string_view, 9>;

// The help window over the middle of the screen.
inline constexpr int kHelpTop = 7;
inline constexpr int kHelpLeft = 15;
inline constexpr int kHelpBottom = 17;
inline constexpr int kHelpRight = 65;

// The page of a field; both mats share the pages of their position, length and distance.
const EntryHelpPage& entryHelpPage(EntryField field);

// F1 on a field: its page in a framed window until a key is pressed (the key is used up), then
// the screen as it was, colours and all.
void showEntryHelp(Console& console, EntryField field);

}  // namespace radon

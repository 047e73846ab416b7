#pragma once

#include <optional>

#include "console/field_editor.h"
#include "enter/entry_fields.h"

namespace radon {

// Where a key that ends the edit of a field leads with the given number of mats: another field,
// or nothing for the confirmation question. Up and down go between the rows (round from the last
// mat in use to the slab), left and right between the fields of a row (a choice steps instead and
// stays), Enter on to the next field in use and from the last to the confirmation.
std::optional<EntryField> fieldAfter(EntryField field, ExitKey key, int mats);

}  // namespace radon

/*
 * Chooses the text by the type the variant holds; a string is returned unchanged.
 */
#include "records/separator.h"

#include "model/num_text.h"

namespace radon {

std::string itemText(const Item& item) {
    if (const float* number = std::get_if<float>(&item.value)) return numText(*number) + " ";
    return std::get<std::string>(item.value);
}

}  // namespace radon

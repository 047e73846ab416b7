#pragma once

#include <span>
#include <string_view>

namespace radon::web {

// A file of the workbench page (web/page/), built into the program so that the page needs no
// network and no files beside the program.
struct PageFile {
    std::string_view name;  // "index.html", "workbench.js"
    std::string_view type;  // the media type it is served as
    std::string_view bytes;
};

std::span<const PageFile> pageFiles();

}  // namespace radon::web

#pragma once

#include <functional>
#include <string>

#include "picture/picture.h"
#include "records/data_files.h"
#include "records/separator.h"
#include "tests/support/temp_dir.h"

namespace radon::testing {

// The files a mat run leaves for XSGRAPH, written as MATSIM writes them.
inline void writeGridRecord(const TempDir& dir, float nDepth, float nWidth, float nLength) {
    DataFiles files(dir.path());
    files.openForWriting(1, "MATDIM.TMP");
    files.writeItems(1, {numberItem(nDepth), numberItem(nWidth), numberItem(nLength, Separator::LineEnd)});
    files.closeFile(1);
}

inline void writeFileName(const TempDir& dir, const std::string& name) {
    DataFiles files(dir.path());
    files.openForWriting(1, "NFILE.NMA");
    files.writeItems(1, {textItem(name, Separator::LineEnd)});
    files.closeFile(1);
}

// One record j, k, P(j, k) per cell, j outer and k inner.
inline void writePressures(const TempDir& dir, const std::string& name, int nWidth, int nLength,
                           const std::function<float(int, int)>& pressure) {
    DataFiles files(dir.path());
    files.openForWriting(1, name);
    for (int j = 1; j <= nWidth; ++j) {
        for (int k = 1; k <= nLength; ++k) {
            files.writeItems(1, {numberItem(static_cast<float>(j)), numberItem(static_cast<float>(k)),
                                 numberItem(pressure(j, k), Separator::LineEnd)});
        }
    }
    files.closeFile(1);
}

// A complete run of the given size whose pressures are given by the function.
inline void writeRun(const TempDir& dir, int nWidth, int nLength,
                     const std::function<float(int, int)>& pressure) {
    writeGridRecord(dir, 15, static_cast<float>(nWidth), static_cast<float>(nLength));
    writeFileName(dir, "PRES.DAT");
    writePressures(dir, "PRES.DAT", nWidth, nLength, pressure);
}

// Whether the picture holds a text at this row and column.
inline bool hasText(const Picture& picture, int row, int column, const std::string& text) {
    for (const PictureText& t : picture.texts) {
        if (t.row == row && t.column == column && t.text == text) return true;
    }
    return false;
}

}  // namespace radon::testing

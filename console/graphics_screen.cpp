/*
 * Manages a graphics session on top of the console: entering starts a new canvas, drawing and
 * typing change it, and leaving saves it before the text screen returns. One flag records whether
 * a session is open, which makes a second leave harmless and tells the destructor whether there is
 * work left.
 */
#include "console/graphics_screen.h"

namespace radon {

GraphicsScreen::GraphicsScreen(Console& console, std::filesystem::path pictureDirectory)
    : console_(console), pictureDirectory_(std::move(pictureDirectory)) {}

GraphicsScreen::~GraphicsScreen() {
    if (!inGraphics_) return;
    try {
        leave();
    } catch (...) {
        // Nothing may leave a destructor run by an unwinding.
    }
}

void GraphicsScreen::enter(std::string pictureName) {
    canvas_ = PictureCanvas(std::move(pictureName));
    inGraphics_ = true;
}

PictureSave GraphicsScreen::leave() {
    if (!inGraphics_) return {};
    // Cleared before saving, so neither a later call nor the destructor saves the same picture
    // again.
    inGraphics_ = false;
    PictureSave save = savePictureAsNewPng(canvas_.picture(), pictureDirectory_);
    console_.leavePicture();
    return save;
}

void GraphicsScreen::show() {
    console_.showPicture(canvas_.picture());
}

std::string GraphicsScreen::lineInput(std::string_view prompt, InputForm form) {
    canvas_.write(prompt);
    if (form == InputForm::Question) canvas_.write("? ");
    std::string typed;
    for (;;) {
        console_.showPicture(canvas_.withCursor());
        const std::string key = console_.nextKey();
        if (key == keys::kEnter) break;
        // Keys that are not a single character, such as cursor keys, are ignored.
        if (key.size() != 1) continue;
        const auto c = static_cast<unsigned char>(key[0]);
        if (c == 8 || c == 127) {
            // A character is dropped from the line only if the canvas erased one, which keeps the
            // result and the picture in step.
            if (!typed.empty() && canvas_.eraseCharacter()) typed.pop_back();
        } else if (canvas_.typeCharacter(c)) {
            typed += key;
        }
    }
    canvas_.lineEnd();
    // Blanks at both ends are cut; a line of blanks alone gives an empty string.
    const auto first = typed.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return typed.substr(first, typed.find_last_not_of(' ') - first + 1);
}

void GraphicsScreen::waitKey() {
    show();
    console_.waitKey();
}

void tellIfPictureNotSaved(Console& console, const PictureSave& save) {
    if (save.saved()) return;
    // Taken before the screen is cleared, since it is what the last step restores.
    const Console::Snapshot before = console.snapshot();
    console.clearScreen();
    console.moveTo(11, 1);
    console.write("The picture could not be saved as " + save.fileName + ": " + save.problem);
    console.moveTo(14, 1);
    console.write("Press any key to continue");
    console.waitKey();
    console.restore(before);
}

}  // namespace radon

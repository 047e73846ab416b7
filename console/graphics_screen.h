#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "console/console.h"
#include "picture/picture_canvas.h"
#include "picture/picture_png.h"

namespace radon {

// The 640x480 graphics screen of 16 colours that the cross-section graph and the slab figure
// draw on: a picture, shown by the console whenever the program waits for a key, the keys typed
// on it, and the PNG file it is saved as when the screen is left.
class GraphicsScreen {
  public:
    // Pictures are saved in the given directory.
    GraphicsScreen(Console& console, std::filesystem::path pictureDirectory);
    // Only reached with the picture still up on a way out past leave() (a sprung Ctrl+C trap, a
    // Ctrl+C that ends the program): the picture is saved and the text screen given back all the
    // same, but there is no screen left to tell a failed save on.
    ~GraphicsScreen();
    GraphicsScreen(const GraphicsScreen&) = delete;
    GraphicsScreen& operator=(const GraphicsScreen&) = delete;

    // A black picture of the given name ("slab-figure"), with the whole screen as viewport.
    void enter(std::string pictureName);
    // Saves the picture as a PNG named after it, then gives back the 80x25 text screen as the
    // console holds it (the graphics never touch the console's cells). Says where the picture
    // went, or why it could not be saved.
    PictureSave leave();

    PictureCanvas& canvas() { return canvas_; }
    const Picture& picture() const { return canvas_.picture(); }
    bool inGraphics() const { return inGraphics_; }

    // Reads a line typed on the picture at its text cursor: each key is echoed and the picture
    // shown again.
    std::string lineInput(std::string_view prompt, InputForm form);
    // Shows the picture and waits for a key.
    void waitKey();
    // Shows the picture as it stands.
    void show();

  private:
    Console& console_;
    std::filesystem::path pictureDirectory_;
    PictureCanvas canvas_;
    bool inGraphics_ = false;
};

// When the picture left could not be saved, says so on the text screen and waits for a key; the
// text screen is then as it was.
void tellIfPictureNotSaved(Console& console, const PictureSave& save);

}  // namespace radon

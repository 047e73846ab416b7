#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "picture/picture.h"
#include "records/separator.h"

namespace radon {

// The 640x480 graphics screen of 16 colours that the cross-section graph and the slab figure
// draw on. Drawing goes into an in-memory picture, which the console shows whenever the program
// waits for a key; the picture is saved as a PNG file when the graphics screen is left.
//
// Coordinates are screen pixels (0, 0 top left, y down), relative to the viewport's top-left
// corner once a viewport is set, or world coordinates once a window is set (y up). Drawing is
// clipped to the viewport. Text goes on a grid of 80 columns by 30 rows of 8x16 cells, in 15 on 0,
// and is not clipped.
class GraphicsSurface {
  public:
    // The PNG files go to the given directory (the program's data directory).
    GraphicsSurface(Console& console, std::filesystem::path pictureDirectory);
    ~GraphicsSurface();  // a way out while the picture is shown gives the text screen back
    GraphicsSurface(const GraphicsSurface&) = delete;
    GraphicsSurface& operator=(const GraphicsSurface&) = delete;

    // The picture starts black, with the whole screen as viewport and no window.
    void enterGraphics();
    // Saves the picture as a PNG named after it, then gives back the 80x25 text screen as the
    // console holds it (the graphics never touch the console's cells).
    void leaveGraphics();
    void clearScreen();

    // Screen pixels; a border colour draws the outline one pixel outside the rectangle.
    void setViewport(int x1, int y1, int x2, int y2, std::optional<int> borderColour = std::nullopt);
    void setWindow(double xMin, double yMin, double xMax, double yMax);

    void drawLine(double x1, double y1, double x2, double y2, int colour);  // both end points
    void drawBox(double x1, double y1, double x2, double y2, int colour);   // both corners
    void fillBox(double x1, double y1, double x2, double y2, int colour);   // both corners
    void setPixel(double x, double y, int colour);
    // Fills the region around the point bounded by the border colour or the viewport edge.
    void floodFill(double x, double y, int fillColour, int borderColour);

    // Text, on the 80x30 grid (1-based row and column), with the console's separators.
    void moveTo(int row, int column);
    void write(std::string_view text);
    void writeLine(std::string_view text);
    void writeNumber(float value, Separator separator);
    // Reads a line typed on the picture: each key is echoed and the picture shown again.
    std::string lineInput(std::string_view prompt, InputForm form);
    void waitKey();

    // Shows the picture as it stands.
    void show();
    // What the picture shows, for the name of its PNG file ("slab-figure").
    void setPictureName(std::string name);
    const Picture& picture() const { return picture_; }
    bool inGraphics() const { return inGraphics_; }

  private:
    struct Rect {
        int left, top, right, bottom;
    };
    struct Point {
        double x, y;
    };

    struct Pixel {
        long long x, y;
    };

    Point toViewport(double x, double y) const;
    Pixel toPixel(const Point& point) const;
    bool inViewport(long long x, long long y) const;
    void plot(long long x, long long y, int colour);
    void fillClipped(long long left, long long top, long long right, long long bottom, int colour);
    void lineBetween(long long x0, long long y0, long long x1, long long y1, int colour);
    void drawCharacter(unsigned char character, int row, int column);
    void recordText(int row, int column, std::string text);
    void lineEnd();
    void showWithCursor();

    Console& console_;
    std::filesystem::path pictureDirectory_;
    Picture picture_;
    Rect viewport_{0, 0, Picture::kWidth - 1, Picture::kHeight - 1};
    struct Window {
        double xMin, yMin, xMax, yMax;
    };
    std::optional<Window> window_;
    int row_ = 1;
    int column_ = 1;
    bool inGraphics_ = false;
};

}  // namespace radon

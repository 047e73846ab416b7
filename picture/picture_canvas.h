#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "picture/picture.h"
#include "records/separator.h"

namespace radon {

// Drawing on a 640x480 picture of 16 colours: the pixel operations and the text of the graphics
// screen. It knows nothing of keys or of where the picture is shown.
//
// Coordinates are screen pixels (0, 0 top left, y down), relative to the viewport's top-left
// corner once a viewport is set, or world coordinates once a window is set (y up). Drawing is
// clipped to the viewport. Text goes on a grid of 80 columns by 30 rows of 8x16 cells, in 15 on 0,
// and is not clipped.
class PictureCanvas {
  public:
    // A black picture of the given name, with the whole screen as viewport and no window.
    explicit PictureCanvas(std::string pictureName = "");

    const Picture& picture() const { return picture_; }

    // Blanks the picture and puts the text cursor top left; viewport and window stay.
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
    void lineEnd();

    // A line typed on the picture: a printable character goes at the cursor, which moves on;
    // erasing takes back the character before the cursor. Both keep the text of the cursor's
    // row as one text, and refuse (false) where the grid has no room.
    bool typeCharacter(unsigned char character);
    bool eraseCharacter();
    // The picture with a cursor mark where the next typed character goes.
    Picture withCursor() const;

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
    struct Window {
        double xMin, yMin, xMax, yMax;
    };

    Point toViewport(double x, double y) const;
    Pixel toPixel(const Point& point) const;
    bool inViewport(long long x, long long y) const;
    void plot(long long x, long long y, int colour);
    void fillClipped(long long left, long long top, long long right, long long bottom, int colour);
    void lineBetween(long long x0, long long y0, long long x1, long long y1, int colour);
    void drawCharacter(unsigned char character, int row, int column);
    void recordText(int row, int column, std::string text);
    PictureText* textEndingAtCursor();

    Picture picture_;
    Rect viewport_{0, 0, Picture::kWidth - 1, Picture::kHeight - 1};
    std::optional<Window> window_;
    int row_ = 1;
    int column_ = 1;
};

}  // namespace radon

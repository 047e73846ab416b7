// A small program on the terminal console for the terminal tests: it shows what radon cannot
// (every character code, every colour, the key codes) and does what the programs do at their
// edges (long computations, the Ctrl+C trap, pauses, pictures, failures), one thing per first key.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "console/console.h"
#include "picture/picture.h"
#include "records/data_files.h"
#include "terminal/program_main.h"

namespace radon {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kBusyLimit = std::chrono::seconds(20);

long millisecondsSince(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

void show(Console& console, int row, const std::string& text) {
    console.moveTo(row, 1);
    console.write(text);
}

std::string hexOf(const std::string& key) {
    std::string text;
    for (unsigned char c : key) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X ", c);
        text += byte;
    }
    return text;
}

// Codes 0-255 in 16 rows of 16 from row 3, column 5, each row closed by "|" in column 21;
// foreground samples "X" in row 20, background samples "B" in row 21, blinking red in row 22.
void showCodePageAndColours(Console& console) {
    console.setColour(kLightGrey, kBlack);
    console.clearScreen();
    show(console, 1, "CHART");
    for (int code = 0; code < 256; ++code) {
        console.moveTo(3 + code / 16, 5 + code % 16);
        console.write(std::string(1, static_cast<char>(code)));
    }
    for (int row = 3; row < 19; ++row) {
        console.moveTo(row, 21);
        console.write("|");
    }
    for (int colour = 0; colour < 16; ++colour) {
        console.setColour(colour, kBlack);
        console.moveTo(20, 1 + 2 * colour);
        console.write("X");
    }
    for (int colour = 0; colour < 8; ++colour) {
        console.setColour(kWhite, colour);
        console.moveTo(21, 1 + 2 * colour);
        console.write("B");
    }
    console.setColour(kRed + kBlink, kBlue);
    show(console, 22, "BLINK");
    console.setColour(kLightGrey, kBlack);
    show(console, 24, "END");
    console.waitKey();
}

// Each key's bytes in hex, one key a row from row 2; "q" ends.
void echoKeys(Console& console) {
    show(console, 1, "KEYS");
    for (int count = 0;; ++count) {
        const std::string key = console.nextKey();
        if (key == "q") return;
        show(console, 2 + count % 22, hexOf(key) + "    ");
    }
}

// A model's progress line after every sweep, 100000 times.
void timeWrites(Console& console) {
    const auto start = Clock::now();
    for (int i = 0; i < 100000; ++i) {
        console.moveTo(5, 30);
        console.writeNumber(static_cast<float>(i), Separator::Zone);
    }
    show(console, 1, "WRITES 100000 MS " + std::to_string(millisecondsSince(start)) + " ");
    console.waitKey();
}

// A computation that never calls the console (or, with progress, writes after every step).
void compute(Console& console, bool progress) {
    show(console, 1, "BUSY PID " + std::to_string(::getpid()) + " ");
    console.pause(0);  // shows the screen now
    const auto start = Clock::now();
    long steps = 0;
    while (Clock::now() - start < kBusyLimit) {
        ++steps;
        if (progress) {
            console.moveTo(3, 1);
            console.writeNumber(static_cast<float>(steps), Separator::Join);
        }
    }
    show(console, 2, "DONE");
    console.waitKey();
}

// The mat program's way: arm the trap, work, look at the notice between steps.
void trapCtrlC(Console& console) {
    console.armCtrlCTrap(true);
    show(console, 1, "ARMED");
    console.pause(0);
    const auto start = Clock::now();
    while (!console.ctrlCPending() && Clock::now() - start < kBusyLimit) {
    }
    show(console, 2, console.ctrlCPending() ? "TRAPPED" : "NOT TRAPPED");
    try {
        console.checkTrap();
        show(console, 3, "NOT CAUGHT");
    } catch (const CtrlCTrapSprung&) {
        show(console, 3, "CAUGHT");
    }
    console.armCtrlCTrap(false);
    console.waitKey();
}

// The title pause, and keys typed during it, read afterwards in order up to Enter.
void pauseWithTypeAhead(Console& console) {
    show(console, 1, "PAUSING");
    const auto start = Clock::now();
    console.pause(100000);
    show(console, 2, "PAUSED MS " + std::to_string(millisecondsSince(start)));
    std::string typed;
    for (std::string key = console.nextKey(); key != keys::kEnter; key = console.nextKey()) typed += key;
    show(console, 3, "TYPED " + typed);
    console.waitKey();
}

void showAndLeavePicture(Console& console) {
    show(console, 1, "TEXT SCREEN");
    Picture picture;
    picture.texts.push_back(PictureText{5, 10, "PICTURE TEXT", 15});
    for (int x = 100; x < 540; ++x) picture.at(x, 240) = 14;
    console.showPicture(picture);
    console.waitKey();
    console.leavePicture();
    show(console, 2, "BACK");
    console.waitKey();
}

void runProbe(Console& console, DataFiles&) {
    console.setTextMode();
    show(console, 1, "PROBE READY");
    const std::string mode = console.nextKey();
    console.clearScreen();
    if (mode == "g") showCodePageAndColours(console);
    if (mode == "k") echoKeys(console);
    if (mode == "w") timeWrites(console);
    if (mode == "b") compute(console, false);
    if (mode == "u") compute(console, true);
    if (mode == "t") trapCtrlC(console);
    if (mode == "p") pauseWithTypeAhead(console);
    if (mode == "i") showAndLeavePicture(console);
    if (mode == "e") throw std::runtime_error("probe failure");
}

}  // namespace
}  // namespace radon

int main(int argc, char** argv) {
    return radon::runOnTerminal("PROBE", radon::runProbe, argc, argv);
}

#pragma once

namespace radon {

class Console;
class DataFiles;

// ENTER, the data-entry program of the mat model: the inputs of MATSIM.TMP (or the built-in
// ones when there is no readable record) on the entry screen; confirmed inputs are stored with
// the flags that make MATSIM analyse them, Esc stores only the flags for a return without new
// inputs. Either way MATSIM is started.
void runEnter(Console& console, DataFiles& files);

}  // namespace radon

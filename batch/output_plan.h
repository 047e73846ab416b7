#pragma once

#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "batch/folder_lock.h"

namespace radon {

// What a command will write, checked before anything runs, so that a run never ends having
// written some of its outputs and not others, or over one of its own files:
// - every output folder (--out; a study's --maps and --files; calibrate's folders of its files)
//   is a directory that takes a new file (a probe file is made there and removed);
// - every output file (the model's data files in --out, --map, --report, --save-case, a study's
//   tables) has a folder that takes a new file and is not a directory;
// - no two outputs, and no output and input (--from, the case, study or test file, --fan,
//   --design, the tables to merge), are the same file: by device and inode where the file is
//   there, by folder and name otherwise (the model's data file names in any letter case);
// - each output folder (but a study's --maps and --files, which the shares of a study on many
//   machines may share) is held (batch/folder_lock.h) for the whole run, and the leftovers there
//   of runs killed outright are removed (batch/leftovers.h).
// False, with the one-line reason (without the program's name), when any of them fails; the locks
// taken are then let go.
bool holdOutputs(const ParsedCommandLine& parsed, std::vector<FolderLock>& locks, std::string& problem);

// The model's data files of a run of the command (both models' for a case file, whose model is
// not known until it is read).
std::vector<std::string> dataFileNamesOf(const ParsedCommandLine& parsed);

}  // namespace radon

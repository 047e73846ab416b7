#pragma once

#include <filesystem>
#include <string>

namespace radon {

// The workbench names what it leaves in a folder while it works with its process id, so that the
// next run in that folder can remove what a run killed outright (kill -9, a power cut) left there,
// and only that: never the files of a run still at work, of another user or of the interactive
// programs.
//
//   .NAME.radon-model-<pid>.<12 letters>.part   a temporary beside its target (records/temporary_file.h)
//   .radon-model-<pid>-XXXXXX                   the scratch directory of a run in its output folder
//   radon-model-<pid>-XXXXXX                    a scratch directory in /dev/shm or the temporary directory

// "radon-model-<pid>" of this process: the tag of its temporaries' names.
const std::string& writerTag();

// The process whose leftover this name is, or 0 when it is no workbench leftover.
long leftoverWriter(const std::string& name);

// Removes from the folder the leftovers of writers that are gone (no such process), owned by this
// user. Best effort: what cannot be removed stays.
void removeLeftoversOfGoneWriters(const std::filesystem::path& folder);

// Makes a new directory "PREFIX<pid>-XXXXXX" in the folder (after removing the leftovers there of
// writers that are gone); empty when none can be made.
std::filesystem::path makeWriterDirectory(const std::filesystem::path& folder, const std::string& prefix);

}  // namespace radon

#pragma once

#include <filesystem>
#include <string>

namespace radon {

// The workbench names what it leaves in a folder while it works with its process id and its
// machine's name, so that the next run in that folder can remove what a run killed outright
// (kill -9, a power cut) left there, and only that: never the files of a run still at work (here,
// or on another machine sharing the folder), of another user or of the interactive programs.
//
//   .NAME.radon-model-<pid>-<host>.<12 letters>.part   a temporary beside its target
//   .radon-model-<pid>-<host>-XXXXXX                   a run's scratch directory in its output folder
//   radon-model-<pid>-<host>-XXXXXX                    a scratch directory in /dev/shm or the temporary
//   directory
//
// <host> is the machine's name in letters and digits only, at most 16 of them.

// "radon-model-<pid>-<host>" of this process: the tag of its temporaries' names.
const std::string& writerTag();
// The tag a process of this machine gives its names.
std::string writerTagOf(long pid);

// The process of this machine whose leftover this name is, or 0 when it is no workbench leftover
// of this machine.
long leftoverWriter(const std::string& name);

// Removes from the folder the leftovers of writers that are gone (no such process), owned by this
// user. Best effort: what cannot be removed stays.
void removeLeftoversOfGoneWriters(const std::filesystem::path& folder);

// Makes a new directory "PREFIX<pid>-<host>-XXXXXX" in the folder (after removing the leftovers there of
// writers that are gone); empty when none can be made.
std::filesystem::path makeWriterDirectory(const std::filesystem::path& folder, const std::string& prefix);

}  // namespace radon

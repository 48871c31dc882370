#pragma once
// Where the tool writes its results, and how.
//
//   WriteOutputFile     the whole content goes to `path`, or the file stays as it was
//   OutputClash         an output that names an input or another output of one command
//   IsStandardOutput    "-", or a path that is the program's standard output
//   IsSpecialFile       a path that reaches a device or a FIFO
//
// A regular file (or a new one) is replaced atomically and keeps its mode,
// owner and group where the user may keep them (a new one is the user's
// alone); a symbolic link is followed,
// so the file it points to is replaced and the link stays; a device or FIFO
// is written to directly, never replaced. Every message names the path given.

#include <optional>
#include <span>
#include <string>
#include <vector>

// Who may read the file written.
enum class OutputAccess {
  AsBefore,   // a replaced file keeps its mode, a new one is its owner's alone (0600)
  OwnerOnly,  // 0600 whatever it was: the panel's memory, with names and access codes
};

// Returns "" on success, else "PATH: reason".
std::string WriteOutputFile(const std::string& path, std::span<const char> content,
                            OutputAccess access = OutputAccess::AsBefore);

// Paths count as the same file when they reach the same device and inode, or,
// for files not yet there, the same place once links are followed. Devices,
// FIFOs and standard output never clash. Returns the message, or nothing.
std::optional<std::string> OutputClash(const std::vector<std::string>& inputs,
                                       const std::vector<std::string>& outputs);

bool IsStandardOutput(const std::string& path);
// A path that reaches a device or a FIFO (links followed), not a file.
bool IsSpecialFile(const std::string& path);

// Path rules of the layer. The separator is '/'; '\\' is accepted wherever a path comes in. A
// leading drive "X:" maps through the drive table (C: is the user's home directory by default).
#pragma once

#include <string>
#include <vector>

namespace pl::path {

// The parts of a path, splitting at '/' or '\\'.
std::string DirName(const std::string& path);    // "" when there is no separator
std::string BaseName(const std::string& path);
std::string Extension(const std::string& path);  // of the last component, with its dot; "" if none
std::string Join(const std::string& dir, const std::string& name);

// A path as the host sees it: '\\' turned into '/', a drive letter mapped. Returns false (and
// leaves out unchanged) when the path names a drive the table does not hold.
bool ToHost(const std::string& path, std::string& out);
std::string ToHostOrSame(const std::string& path);

// Drive table: letters 'A' to 'Z' (upper case only) mapped to host directories.
void SetDrive(char letter, const std::string& hostDirectory);
void RemoveDrive(char letter);
void ResetDrives();  // C: = $HOME only
bool DriveDirectory(char letter, std::string& out);
std::vector<char> Drives();

// For reading an existing file: the exact path when it exists, else the one entry of its
// directory whose name matches without regard to case. Empty when neither exists.
std::string FindExisting(const std::string& hostPath);
// For creating a file: the existing case-insensitive match to replace, else the path itself.
std::string ForCreate(const std::string& hostPath);
// ForCreate for several names in one directory, from a single listing of it: for each name,
// the path ForCreate would give and whether anything stood there. A directory that cannot be
// listed gives the names joined to it, none there.
struct CreatePath {
  std::string path;
  bool exists = false;
};
std::vector<CreatePath> ForCreateIn(const std::string& hostDirectory, const std::vector<std::string>& names);

bool CaseInsensitiveMatch(const std::string& pattern, const std::string& name);  // * and ?
bool EqualsNoCase(const std::string& a, const std::string& b);

}  // namespace pl::path

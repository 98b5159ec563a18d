// An installed program keeps the user's data: where the program's own folder
// cannot be written, the user's data folder stands in for it.
#pragma once

#include <string>

namespace dos {

// $XDG_DATA_HOME/talm, or ~/.local/share/talm when XDG_DATA_HOME is unset or
// not an absolute path; empty when the user has no home folder.
std::string user_data_folder();
// Whether the user who runs the program may make files in the folder of the
// program at `path` (cut as the program cuts it: at the last '/' or '\'; the
// current folder when there is none). A folder that is not there at all counts
// as writable: nothing is known against keeping the path as it stands.
bool folder_writable(const char* path);
// The path the program is handed: `path` itself when its folder can be
// written, else the program's name in the user's data folder, the folder made
// if missing. When that folder cannot be made, a line says why on standard
// error and `path` stays. A new path is kept for the program's whole life.
char* path_for_user(char* path);
// The user's data folder, made if missing, in *folder; false with the reason
// in *why (one line, without the program's name) when there is none or it
// cannot be made.
bool make_user_folder(std::string* folder, std::string* why);

}  // namespace dos

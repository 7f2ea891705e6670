#pragma once
// The settings file: an INI file, UTF-8, one section "set" for the preferences (and "service" for the weather
// service's hosts). Every write replaces the file atomically, and never destroys a file it could not read (it is
// set aside first, see WriteIniValue). Reads never fail: a missing, unreadable or corrupt file gives the defaults.
// This is the file level; the preferences and their keys are SettingsFile (settings_file.h).
#include <optional>
#include <string>

namespace nubivex {

inline constexpr const char* kSettingsFileName = "NubivexConfig.ini";
inline constexpr std::size_t kSettingsValueLimit = 10240;  // bytes; longer values are cut
inline constexpr std::size_t kSettingsFileSizeLimit = 1u << 20;  // bytes; a larger file is not read

// The file beside the executable when exeDir is writable, else $XDG_CONFIG_HOME/nubivex/ (~/.config/nubivex/).
std::string ChooseSettingsPath(const std::string& exeDir);
// The same choice for a reader that must change nothing (the terminal companion): never creates the per-user
// folder or copies the file; where the move has not happened yet, the file beside the executable.
std::string FindSettingsPath(const std::string& exeDir);

// Low level, any file and section. An absent key gives `fallback` (or ""), a present empty key gives "".
std::string ReadIniValue(const std::string& path, const std::string& section, const std::string& key,
                         const std::optional<std::string>& fallback = std::nullopt);
// Creates the file and section as needed; other keys and sections stay as they were. Returns false on failure,
// also when the file would grow beyond kSettingsFileSizeLimit (reads would no longer see it).
//
// What is at `path` decides what a write does; nothing that could not be read is ever destroyed:
// - Nothing: the file is created.
// - An INI file: rewritten with the one key changed. The rest stays: keys and sections in their order, comments
//   that a key or section follows. Spacing around names and values, line ends and a byte order mark are not
//   kept. The library reads bytes as they are (no conversion is compiled in): text in an encoding other than
//   UTF-8 is not refused, its bytes stay as they were.
// - A file that cannot be read as an INI file is first set aside beside it, as
//   "<name>.unreadable-YYYYMMDD-HHMMSS" (local time; "-2", "-3"... when that name is taken), holding the
//   original bytes. The fresh file then holds what reads were giving (the keys whose section and key names are
//   printable UTF-8) and the new key. That is a file larger than kSettingsFileSizeLimit, one that is not a
//   regular file (a FIFO, a socket, a device), one whose reading fails (an I/O error), and one a rewrite would
//   not keep whole: the library takes any bytes and skips what it does not understand, so a file is not an INI
//   file when it holds a NUL byte, a line that is none of blank, comment (";" or "#"), "[section]" (blanks only
//   after the "]") or "key=value" with a non-empty key (binary data, UTF-16 text, a long line without "="), or
//   a comment that no key or section follows (the library keeps a comment only with what follows it). An empty
//   file is an INI file. If setting aside fails, the write fails and the file stays as it was; if the fresh
//   file cannot be written, the set-aside is undone.
// - A folder, a file the user may not read (or that cannot be opened now for lack of resources), or a file the
//   user made read-only: the write fails and nothing changes.
//
// A symbolic link at `path` is kept: the write goes to the file it leads to, replaced atomically in that file's
// folder (any set-aside file lies there too), as the user who made the link expects. That is done only when the
// link, and any link it leads through, belongs to the user and it ends at a regular file of the user's (or at
// no file yet, in a folder of the user's, where it is then created); otherwise the write fails and nothing
// changes: another user's file, a device such as /dev/null, a link someone else placed. Reads follow any link.
bool WriteIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value);

// Removes the temporary files that writes of the settings file at `path` left behind when the program was
// killed mid-write (see WriteFileAtomically), in its folder and, for a link that writes may follow, in its
// target's: files of that exact name pattern, and the folder probe's ".nubivex-write-test-<pid>", that belong
// to the user and whose writer is no longer running or that are older than a minute (no write takes that long,
// and a process id may have been reused). Nothing else is touched. Returns how many were removed. For the start
// of the program, once the settings path is chosen.
int RemoveStaleSettingsTemps(const std::string& path);

}  // namespace nubivex

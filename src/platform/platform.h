#pragma once
// What the program needs of the operating system, behind one small interface: where it runs from, who runs
// it, its version, the allocator's settings and memory trim, and the autostart entry. No Qt here.
#include <string>
#include <string_view>

namespace nubivex {

// Full path of the running executable (from /proc/self/exe); empty when it cannot be read.
std::string ExecutablePath();
// Folder of the running executable, without a trailing slash; empty when it cannot be read.
std::string ExecutableDir();

// The user's login name from the password database; empty on failure or when the name does not fit the
// 50-byte buffer the name has always been read into (49 bytes and a terminator).
std::string ReadUserName();
inline constexpr std::size_t kUserNameBufferSize = 50;
// The buffer rule alone: the name itself when it fits, else the empty text.
std::string FitUserName(std::string_view name);

// Gives memory the allocator holds but does not use back to the system.
void TrimWorkingSet();
// Makes every large block (128 KiB and more) a mapping of its own that goes back to the system when freed. Left
// to itself, glibc raises that threshold after the first large free and keeps later large blocks in the heap,
// whose freed memory then stays with an idle program. Call once, before other threads start.
void KeepLargeBlocksOutOfTheHeap();
// Makes every thread allocate from the one main heap. Left to itself, glibc gives each thread that allocates an
// arena of its own (the X and D-Bus threads, each download worker); an arena keeps the pages it touched after
// its thread has gone idle or ended, and TrimWorkingSet gives back only their free tops. The program's threads
// allocate little and seldom at once, so they lose nothing by sharing. Call once, before other threads start.
void ShareOneHeapAcrossThreads();

// The program's own version ("1.1.0.0"), from the build.
std::string ReadFileVersion();

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config (HOME, or the
// password database's home folder). Empty when none can be found.
std::string UserConfigHome();
// The user's cache folder, by the same rules: $XDG_CACHE_HOME when absolute, else ~/.cache; empty when none.
std::string UserCacheHome();

// Replaces the file at `path` with `content` so that a reader, or a crash at any moment, sees the old file or
// the new one and never a mixture: a temporary file in the same folder, flushed to disk, then renamed over the
// old one (keeping its mode). Creates missing folders. False on any failure, leaving the old file as it was.
// The temporary file is named ".<file name>.tmp-<pid>-<n>" (the writer's process id, a counter), so that one
// left behind by a writer killed mid-write can be recognised as such, and as whose, and removed.
bool WriteFileAtomically(const std::string& path, std::string_view content);
// The writer's process id when `name` is exactly the name of such a temporary file for a file named
// `fileName`; 0 for any other name.
long AtomicWriteTempPid(std::string_view fileName, std::string_view name);

// The per-user autostart entry: $XDG_CONFIG_HOME/autostart/Nubivex.desktop (default ~/.config/autostart).
std::string AutostartEntryPath();
bool AutostartEntryExists();
// Writes the entry (atomically, replacing any file of that name) to start the running executable; it carries
// the program's icon (by its application id) and what the program is, in English and Chinese.
bool CreateAutostartEntry();
// The same for a given executable path (what CreateAutostartEntry uses; separate for tests).
bool CreateAutostartEntryFor(const std::string& executablePath);
// True when no entry exists afterwards (removed now, or there was none).
bool RemoveAutostartEntry();

// The Exec value of a desktop entry that runs `path` with no arguments, quoted and escaped as desktop entries
// require; empty for a path that cannot be expressed (control characters).
std::string DesktopExecValue(const std::string& path);

}  // namespace nubivex

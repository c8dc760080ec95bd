// The process side of the Linux environment: who we are, where we live, how we start again, and
// handing URLs and folders to the desktop.
//
// Nothing here runs a shell. URLs and folders go to "xdg-open" through posix_spawnp with an
// argument vector; a restart executes the path recorded at start, after marking every descriptor
// close-on-exec so the new process inherits nothing but the standard streams.
#pragma once

#include <string>

namespace SDLProcess {

// Records the executable's real path (/proc/self/exe) on the first call and returns it ever after,
// so a self-update that renames the running file still restarts the path we were started from.
// Empty when it cannot be read.
const std::string &getExecutablePath();

// The login name of the effective user (passwd entry, then $USER); empty when neither exists.
std::string getUsername();
// $XDG_DATA_HOME, else $HOME/.local/share; empty without a home.
std::string getUserDataPath();

// Waits about microseconds / 1000 whole milliseconds; below one millisecond it only yields.
void sleepMicroseconds(unsigned int microseconds);
// The frame limiter's two waits: give up the rest of the time slice, or sleep whole milliseconds.
void yield();
void sleepMilliseconds(unsigned int milliseconds);

// True for text that starts with "http://" or "https://" (scheme in any case) and holds no
// control characters or spaces.
bool isOpenableURL(const std::string &url);
// Hands an http or https URL to xdg-open; false (and nothing run) for any other text.
bool openURL(const std::string &url);
// Hands an existing folder to xdg-open; false for anything that is not a folder.
bool openDirectory(const std::string &path);
// Runs the desktop's file dialog (zenity) and waits for it, as a system dialog blocks. filters is
// a list of description and pattern pairs, each ended by a NUL, the list by a second NUL
// ("Beatmaps\0*.rova;*.zip\0\0"). A folder choice answers the folder followed by "/skin.ini",
// so callers take the folder part of it as they do of a chosen file. False, and chosen left
// empty, when nothing was chosen or no dialog helper is installed.
bool chooseFile(bool folder, const char *filters, const std::string &title, const std::string &initialPath,
                std::string &chosen);
// Collects finished helper processes; the environment calls it once a frame.
void reapChildren();

// The "-noime" switch: clears the input-method variables before SDL starts, keeping their values
// so a restart gets back the environment the player started us with.
void disableInputMethod();
void restoreInputMethod();

// Marks every descriptor above the standard streams close-on-exec.
void closeDescriptorsOnExec();
// Replaces the process by a fresh start of the recorded executable with an empty command line.
// Returns only when that fails (after logging it).
void restartExecutable();

}  // namespace SDLProcess

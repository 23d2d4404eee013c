// One running program per user: every process with the platform listens on
// a socket of its own in a private folder, and the window calls reach the
// top-level windows of the user's other processes through it (FindWindowW,
// SendMessageW, GetParent, GetForegroundWindow, SetForegroundWindow).
// Internal to the platform.
#pragma once

#include <string>

// The private folder for this user's sockets: <runtimeDir>/lumora, or
// <tmpRoot>/lumora-<uid> when runtimeDir is null, empty or relative. Made
// 0700 when missing; empty, with the reason in *why, when it cannot be made,
// or when what is there is not a folder of ours that only we can reach.
std::string PrepareInstanceFolder(const char* runtimeDir, const std::string& tmpRoot,
                                  std::string* why = nullptr);
// The same for this process: $XDG_RUNTIME_DIR and /tmp.
std::string InstanceFolder(std::string* why = nullptr);

// Starts listening and installs the remote windows (on the window thread,
// after the backend is chosen). Start-ups of the user's processes take
// turns from here until each first runs its loop, so that of copies started
// together exactly one finds no other and stays. False, and nothing
// installed, when the folder or the socket cannot be had (*why says why):
// the program then runs as if alone.
bool StartInstanceLayer(std::string* why = nullptr);
bool StartInstanceLayerIn(const std::string& folder, std::string* why = nullptr);
// Stops listening, removes the socket and uninstalls; requests not yet run
// are answered "refused".
void StopInstanceLayer();

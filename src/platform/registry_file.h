// The registry file: its text, and when it is written. Internal to the
// platform, its tests and its fuzz targets.
#pragma once

#include <string>

// Reads the text as a registry file; with `canonical`, writes the tree back
// as the program would write it.
bool ParseRegistryFile(const std::string& text, std::string* canonical);

// The loop, about to wait: writes the changes pending since the last write,
// unless a key is still open (its batch is not whole) or the last write
// failed and nothing changed since.
void FlushRegistryAtIdle();
// Writes whatever is pending now; false when the file could not be written
// (said once on stderr), and the file keeps what it held.
bool FlushRegistry();
// Whether the run has something to tell of its settings file: a failed
// write, or a file the start could not use (set aside, or not used at all).
bool RegistryHasNotice();
// A message box that tells it, and why.
void ShowUnsavedRegistry();

// Makes every later write stop once its temporary file is written, as a
// process killed at that point would; the changes it held are dropped.
void TestRegistryStopBeforeRename(bool stop);
// Back to the file the environment names, as at the process's start.
void TestUseDefaultRegistryFile();
// The files written since the process started.
unsigned long TestRegistryWrites();
// A registry in memory only that starts from this text (empty when the text
// does not read as a registry file).
void TestUseRegistryText(const std::string& text);

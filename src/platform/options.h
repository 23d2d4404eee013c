// Start-up choices of the platform itself, made by main() before WinMain.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Lays a pack file over the resources in use: its resources win, the others
// stay. On failure the resources in use stay as they were and `error` says why.
bool PlatformUseResourcePackFile(const std::string& path, std::string* error);
// The same for pack bytes made at start (a book compiled from its source).
bool PlatformLayResourcePack(std::vector<uint8_t> pack, std::string* error);

// Reads the resources from a copy of these pack bytes alone, instead of the
// embedded pack and whatever was laid over it.
bool PlatformUseResourcePack(const std::vector<uint8_t>& pack, std::string* error);

// Goes back to the pack embedded in the executable, with nothing over it.
void PlatformUseEmbeddedResources();

// The file that holds the registry: by default $XDG_CONFIG_HOME/lumora/registry
// (or ~/.config/lumora/registry); an empty path keeps it in memory only.
// Choosing a file starts from what it holds.
void PlatformUseRegistryFile(const std::string& path);
std::string PlatformRegistryPath();

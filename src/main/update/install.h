#pragma once
// Putting a new executable in place of the running one, and starting it.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace skarvel::update {

struct ExecutablePath {
  std::filesystem::path path;
  std::string error;
};
ExecutablePath running_executable();

// Empty when bytes are an ELF executable for the machine this was built for.
std::string check_executable_image(std::span<const std::uint8_t> bytes);

// Writes bytes beside target under a temporary name, syncs it, and renames it
// over target (one step: target is the old or the new file, never a part).
// The new file keeps target's permission bits.
std::string replace_file_atomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// execv of path with this process's own arguments; returns only on failure.
std::string exec_self(const std::filesystem::path& path);

}  // namespace skarvel::update

// Shared by the fuzz targets: a scratch file of this process and a check that stops the run.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace zylfuzz {

// A file in memory-backed storage when there is some, named by the process.
inline std::string ScratchPath(const char* suffix) {
  const char* dir = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(dir) + "/zyl_fuzz_" + std::to_string(::getpid()) + suffix;
}

// The scratch file goes when the process ends normally.
struct ScratchFile {
  explicit ScratchFile(const char* suffix) : path(ScratchPath(suffix)) {}
  ~ScratchFile() { std::remove(path.c_str()); }
  std::string path;
};

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                static_cast<std::streamsize>(size));
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace zylfuzz

// A broken invariant: libFuzzer keeps the input that shows it.
#define FUZZ_CHECK(cond, what)                                               \
  do {                                                                       \
    if (!(cond)) {                                                           \
      std::fprintf(stderr, "invariant broken: %s (%s)\n", what, #cond);      \
      std::abort();                                                          \
    }                                                                        \
  } while (0)

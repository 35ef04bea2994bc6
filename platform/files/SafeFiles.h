// Files the program writes and libraries it loads, at the level of the operating system, for
// every layer (the class registry below the foundation included): a write that replaces a
// file whole or not at all, and whether others than the user may change a file.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace zyl {

namespace safefiles_detail {

inline bool Refuse(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

// From p up to the root, each entry as it is (links not followed).
inline bool ChainWritableByOthers(std::filesystem::path p, std::string* why) {
  const uid_t me = ::geteuid();
  for (;;) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0) {
      if (why) *why = "Cannot read " + p.string() + ": " + std::strerror(errno);
      return true;
    }
    const bool stickyDir = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
    if (st.st_uid != 0 && st.st_uid != me) {
      if (why) *why = p.string() + " belongs to another user";
      return true;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !stickyDir && !S_ISLNK(st.st_mode)) {
      if (why) *why = p.string() + " may be written by others";
      return true;
    }
    if (!p.has_relative_path()) return false;  // the root
    p = p.parent_path();
  }
}

}  // namespace safefiles_detail

// Writes `data` to a new temporary file beside `fileName` (created exclusively, never through
// a link), flushes it and renames it over the target, so a failed write keeps the old file.
// A new file gets mode 0644 (less the umask); an existing one keeps its mode, and one the user
// may not write is refused.
inline bool WriteFileAtomic(const std::string& fileName, std::string_view data, std::string* why = nullptr) {
  using safefiles_detail::Refuse;
  if (fileName.empty()) return Refuse(why, "Empty file name");
  // a file the user may not write stays as it is, though its folder would take the new one
  if (::access(fileName.c_str(), F_OK) == 0 && ::access(fileName.c_str(), W_OK) != 0)
    return Refuse(why, "Cannot write " + fileName + ": " + std::strerror(errno));
  std::string tmpl = fileName + ".XXXXXX";
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return Refuse(why, "Cannot create " + tmpl + ": " + std::strerror(errno));
  struct stat st;
  mode_t mode;
  if (::stat(fileName.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0644 & ~mask;
  }
  bool ok = ::fchmod(fd, mode) == 0;
  int err = ok ? 0 : errno;
  const char* p = data.data();
  size_t left = data.size();
  while (ok && left > 0) {
    const ssize_t w = ::write(fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      ok = false;
      err = w < 0 ? errno : EIO;
      break;
    }
    p += w;
    left -= static_cast<size_t>(w);
  }
  if (ok && ::fsync(fd) != 0) ok = false, err = errno;
  if (::close(fd) != 0 && ok) ok = false, err = errno;
  if (ok && ::rename(tmpl.c_str(), fileName.c_str()) != 0) ok = false, err = errno;
  if (!ok) {
    ::unlink(tmpl.c_str());
    return Refuse(why, "Cannot write " + fileName + ": " + std::strerror(err));
  }
  const std::filesystem::path dir = std::filesystem::path(fileName).parent_path();
  const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

// True when the file, or any folder from it up to the root, belongs to a user other than root and
// the current one, or may be written by group or world.  A sticky folder (/tmp) is fine: others
// cannot replace what is in it.  A symbolic link's target and the link's folders are both judged.
// `why` names the offender.
inline bool WritableByOthers(const std::string& path, std::string* why = nullptr) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p = fs::absolute(fs::path(path), ec).lexically_normal();
  const fs::path target = fs::canonical(p, ec);
  if (ec) {
    if (why) *why = "Cannot read " + p.string() + ": " + ec.message();
    return true;
  }
  if (safefiles_detail::ChainWritableByOthers(target, why)) return true;
  return target != p && safefiles_detail::ChainWritableByOthers(p.parent_path(), why);
}

}  // namespace zyl

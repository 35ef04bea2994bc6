/*
 * Reads polygon text from disk and turns parse failures into messages that name the file or the
 * command. ReadPolygonFile supplies the text and SetPolygonsFromFile hands it to the list; both
 * report failure by throwing, whereas PolygonCommandError returns its message.
 */
#include "checker/PolygonFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "checker/PolygonList.h"

namespace zyl {

std::string ReadPolygonFile(const std::string& path, const std::string& fileName) {
  // opened without waiting for a writer, then refused unless it is a regular file
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("Cannot open file \"" + fileName + "\"");
  // Closes the descriptor on every way out, including the throws below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // fstat asks about the descriptor already open, so the answer holds for the very file that is
  // read, even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    throw std::runtime_error("Cannot open file \"" + fileName + "\": not a regular file");
  if (static_cast<unsigned long long>(st.st_size) > kMaxPolygonFileBytes)
    throw std::runtime_error("File \"" + fileName + "\" is too large");
  std::string text;
  text.reserve(static_cast<size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before any data came; just try again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("Cannot read file \"" + fileName + "\"");
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    // also a file that grows while it is read
    if (text.size() > kMaxPolygonFileBytes) throw std::runtime_error("File \"" + fileName + "\" is too large");
  }
  // Without a zero byte, find gives npos and the whole text is returned.
  return text.substr(0, text.find('\0'));
}

void SetPolygonsFromFile(TXPolygonList& list, const std::string& text, const std::string& fileName) {
  std::string why;
  if (!list.SetPolygonsText(text, &why))
    throw std::runtime_error("File \"" + fileName + "\" holds no valid polygon list (" + why + ")");
}

std::string PolygonCommandError(const std::string& value) {
  const std::string why = PolygonTextError(value);
  if (why.empty()) return {};
  return "ERROR: ExecuteCmd polygon \"" + value + "\" not valid: " + why;
}

}  // namespace zyl

// Reads a text as Python's ast.literal_eval does, in the system's python3: the strings of a
// tuple, or a dictionary's keys and values one after another (numbers as str() writes them).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace zyl::test {

inline bool HavePython3() { return ::access("/usr/bin/python3", X_OK) == 0; }

// False when the text is no literal (the evaluation fails) or python3 cannot be run.
inline bool LiteralEvalStrings(const std::string& literal, std::vector<std::string>& out) {
  out.clear();
  TTempDir dir("zyl-pylit");
  const std::string file = dir / "literal.txt";
  {
    std::ofstream(file, std::ios::binary) << literal;
  }
  const std::string cmd =
      "/usr/bin/python3 -c \"import ast,sys\n"
      "t=ast.literal_eval(open(sys.argv[1],encoding='utf-8').read())\n"
      "t=[x for kv in t.items() for x in kv] if isinstance(t,dict) else list(t)\n"
      "sys.stdout.buffer.write(b''.join(str(s).encode()+b'\\0' for s in t)+b'\\1')\" " +
      file;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return false;
  std::string text;
  char buf[256];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  if (::pclose(p) != 0 || text.empty() || text.back() != '\1') return false;
  text.pop_back();
  // every item ends with a NUL
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\0') {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  return start == text.size();
}

}  // namespace zyl::test

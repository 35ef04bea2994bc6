#!/usr/bin/env python3
"""Fails when an include or a CMake link runs upward through the layers:

  platform <- foundation <- views <- cameras, scripting <- checker <- tools, toolui
           <- control <- testcontainer

Also fails when two headers share a file name: a reader, or a tool that goes by the include
path, would take one for the other.

A ui/ folder may use everything below its engine folder's layer (ui folders too) and its own
engine folder.  Engine folders use no Qt Widgets, and only scripting and above link Python.
Tool families are one layer; FAMILY_DEPS names the few that build on another family.
Usage: check_layering.py <source dir>
"""
import os
import re
import sys

LEVELS = {"foundation": 1, "views": 2, "cameras": 3, "scripting": 3, "checker": 4,
          "tools": 5, "toolui": 5, "control": 6, "testcontainer": 7}
# Folders that are widget code as a whole.
UI_FOLDERS = {"toolui", "control", "testcontainer"}
# Tool families that build on another family's engine (and their ui/ on its ui/); one way only.
FAMILY_DEPS = {
    "tools/polygon": {"tools/template"},
    "tools/segment": {"tools/template", "tools/blob"},
    "tools/pointcloud": {"tools/geometry3d"},
    "tools/geometry3d": {"tools/template"},
}
SCAN_DIRS = ["platform", "foundation", "views", "cameras", "scripting", "checker", "tools",
             "toolui", "control", "testcontainer"]
WIDGET_INCLUDE = re.compile(r"^Q(Widget|Dialog|MainWindow|Application|AbstractButton|PushButton|"
                            r"Label|LineEdit|Menu|Action|Layout|[HV]BoxLayout|GridLayout|"
                            r"FormLayout|MessageBox|FileDialog|ComboBox|CheckBox|SpinBox|"
                            r"TreeWidget|TableWidget|ListWidget|TabWidget|GroupBox|Frame|"
                            r"ScrollArea|Splitter|ToolButton|OpenGLWidget)\b|^QtWidgets/|^QtOpenGLWidgets/")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(rel):
    """The layered folder a path inside the tree belongs to, or None."""
    parts = rel.split("/")
    if parts[0] == "platform":
        return "/".join(parts[:2]) if len(parts) > 2 else None
    if parts[0] == "tools":
        if len(parts) < 3:
            return None
        base = "tools/" + parts[1]
        return base + "/ui" if len(parts) > 3 and parts[2] == "ui" else base
    if parts[0] in LEVELS:
        return parts[0] + "/ui" if len(parts) > 2 and parts[1] == "ui" else parts[0]
    return None


def split(folder):
    if folder.endswith("/ui"):
        return folder[:-3], True
    return folder, folder in UI_FOLDERS


def level(folder):
    base, _ = split(folder)
    top = base.split("/")[0]
    return 0 if top == "platform" else LEVELS[top]


def allowed(src, dst):
    if src == dst:
        return True
    sbase, sui = split(src)
    dbase, dui = split(dst)
    if dst == sbase and src.endswith("/ui"):
        return True
    if dui and not sui:
        return False
    if level(src) == 0 and level(dst) == 0:
        return True
    if dbase in FAMILY_DEPS.get(sbase, ()):
        return True
    return level(dst) < level(src)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
    problems = []
    headers = {}  # header file name -> first path seen
    targets = {}  # library target -> folder
    cmake_files = []
    for top in SCAN_DIRS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames[:] = [d for d in dirnames if not d.startswith("build")]
            rel_dir = os.path.relpath(dirpath, root)
            for name in filenames:
                path = os.path.join(dirpath, name)
                rel = os.path.join(rel_dir, name)
                folder = folder_of(rel)
                if name == "CMakeLists.txt":
                    text = open(path, encoding="utf-8", errors="replace").read()
                    for m in re.finditer(r"\b(?:zyl_library|zyl_ui_library|add_library)\(\s*(\w+)", text):
                        targets[m.group(1)] = folder_of(os.path.join(rel_dir, "x.h"))
                    cmake_files.append((rel, rel_dir, text))
                    continue
                if folder is None or not name.endswith((".h", ".hpp", ".cpp", ".cc")):
                    continue
                if name.endswith((".h", ".hpp")):
                    if name in headers:
                        problems.append(f"{rel}: header name also used by {headers[name]}")
                    else:
                        headers[name] = rel
                with open(path, encoding="utf-8", errors="replace") as f:
                    for no, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        inc = m.group(2)
                        _, src_ui = split(folder)
                        if m.group(1) == "<":
                            if not src_ui and level(folder) > 0 and WIDGET_INCLUDE.search(inc):
                                problems.append(f"{rel}:{no}: engine folder {folder} includes <{inc}>")
                            if inc.startswith(("pybind11/", "Python.h")) and level(folder) < 3:
                                problems.append(f"{rel}:{no}: {folder} includes <{inc}>")
                            continue
                        dst = folder_of(inc)
                        if dst and not allowed(folder, dst):
                            problems.append(f"{rel}:{no}: {folder} includes {inc} ({dst})")
    for rel, rel_dir, text in cmake_files:
        src = folder_of(os.path.join(rel_dir, "x.h"))
        if src is None:
            continue
        body = re.sub(r"#[^\n]*", "", text)
        body = re.sub(r"\b(?:else)?if\s*\([^)]*\)", "", body)
        _, src_ui = split(src)
        for name, dst in targets.items():
            if dst and dst != src and re.search(r"(?<![\w:])" + re.escape(name) + r"(?![\w])", body):
                if not allowed(src, dst):
                    problems.append(f"{rel}: {src} links {name} ({dst})")
        if not src_ui and level(src) > 0 and re.search(r"Qt6::(Widgets|OpenGLWidgets)\b", body):
            problems.append(f"{rel}: engine folder {src} links Qt Widgets")
        if level(src) < 3 and re.search(r"pybind11::|Python::", body):
            problems.append(f"{rel}: {src} links Python")
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} upward or forbidden edge(s) or shared header name(s)")
        return 1
    print(f"layering: {len(targets)} libraries, no upward edge")
    return 0


if __name__ == "__main__":
    sys.exit(main())

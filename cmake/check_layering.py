#!/usr/bin/env python3
"""The layering test: fails, naming file and line, when

  qt-in-core      a core file includes a Qt header (a core file: in a folder of
                  src/ outside tests/, without the window prefix F; in src/host/ and
                  src/app/, whose Qt files carry no prefix, a file of a library
                  that links no Qt);
  window-in-core  a core file includes a window header (F*.h);
  qt-in-program   a file of src/program/ (the program context, the log session,
                  the service registry: the ground floor every subsystem stands
                  on) includes a Qt header, a window header or a header of the
                  window kit (src/host/) or of the program (src/app/);
  host-neutral    a file of src/host/ (the window kit) includes a header of a
                  folder other than src/host/, src/program/, src/config/ and
                  src/logstore/: the kit knows no subsystem, subsystems register
                  with it;
  main-window     a file outside src/app/ includes a header of the program itself
                  (the library vellum_app: the main window, the application object,
                  ...). Tests, src/testsupport, benchmarks and fuzz targets may;
  unlinked        a file includes "<folder>/<header>" of a library that the
                  target compiling it does not link (directly or through the
                  libraries it links);
  foreign-window  a window file of one subsystem includes a window header of
                  another subsystem (src/<subsystem>/.../F*.h) that its subsystem
                  does not offer as a shared widget. Windows meet other subsystems'
                  services through the program context's registry and the window
                  host, never through each other's window classes. The shared
                  widgets (dialogs, pickers, the text and print kits) are listed,
                  each with its reason, in the shared-widget file; the window kit's
                  own window headers (src/host/) are for every window; the program
                  (src/app/) and the harness may include any window header.

The targets, their folders, sources and links come from the manifest CMake
writes (layering-manifest.txt, one "target|kind|folder|sources|links" line per
library or program). Known violations are listed, with the reason, in the
allow-list file: "<rule> <file> [<included header>]", "#" starts a comment.
"""

import argparse
import os
import re
import sys
from dataclasses import dataclass, field

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
WINDOW_NAME = re.compile(r"^F[a-z]")
QT_HEADER = re.compile(r"^Q[A-Za-z]|^Qt[A-Za-z]*/")
SOURCE_SUFFIXES = (".h", ".cpp")
PROGRAM_LIBRARY = "vellum_app"
# Folders of Qt libraries whose files carry no window prefix: the window kit and the program.
UNPREFIXED_QT_FOLDERS = ("host", "app")
# What the window kit may include besides itself and the standard and Qt headers.
HOST_MAY_INCLUDE = ("host", "program", "config", "logstore")


@dataclass
class Target:
    name: str
    folder: str
    sources: list
    links: list
    closure: set = field(default_factory=set)


@dataclass
class Violation:
    rule: str
    file: str  # relative to the root
    line: int
    included: str
    why: str

    def text(self):
        return f"{self.file}:{self.line}: includes {self.included}: {self.why} [{self.rule}]"


def read_manifest(path):
    targets = {}
    with open(path, encoding="utf-8") as manifest:
        for line in manifest:
            line = line.rstrip("\n")
            if not line:
                continue
            name, _kind, folder, sources, links = line.split("|")
            targets[name] = Target(name, os.path.normpath(folder),
                                   [os.path.normpath(s) for s in sources.split(",") if s],
                                   [l for l in links.split(",") if l])
    for target in targets.values():
        target.closure = link_closure(target.name, targets)
    return targets


def link_closure(name, targets):
    seen, todo = set(), [name]
    while todo:
        current = todo.pop()
        if current in seen or current not in targets:
            continue
        seen.add(current)
        todo.extend(targets[current].links)
    return seen


def read_allow_list(path):
    entries = []
    if not path:
        return entries
    with open(path, encoding="utf-8") as allow:
        for number, line in enumerate(allow, 1):
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            if len(words) not in (2, 3):
                raise SystemExit(f"{path}:{number}: expected '<rule> <file> [<included header>]'")
            entries.append((words[0], words[1], words[2] if len(words) == 3 else None))
    return entries


def read_shared_widgets(path):
    """The window headers subsystems offer each other: "<subsystem>/<header>" per line."""
    shared = set()
    if not path:
        return shared
    with open(path, encoding="utf-8") as listed:
        for line in listed:
            words = line.split("#", 1)[0].split()
            if words:
                shared.add(os.path.normpath(words[0]))
    return shared


def allowed_by(entries, violation):
    return [e for e in entries
            if e[0] == violation.rule and e[1] == violation.file and e[2] in (None, violation.included)]


class Checker:
    def __init__(self, root, targets, shared_widgets=frozenset()):
        self.root = os.path.abspath(root)
        self.shared_widgets = shared_widgets
        self.src = os.path.join(self.root, "src")
        self.targets = targets
        self.compiled_by = {}  # source file -> targets compiling it
        for target in targets.values():
            for source in target.sources:
                self.compiled_by.setdefault(source, []).append(target)

    def relative(self, path):
        return os.path.relpath(path, self.root)

    def in_tests(self, path):
        return "tests" in self.relative(path).split(os.sep)[:-1]

    def in_harness(self, path):
        """Tests, their support library, benchmarks and fuzz targets, which drive the layers from outside."""
        parts = self.relative(path).split(os.sep)
        return self.in_tests(path) or parts[0] in ("bench", "fuzz") or parts[:2] == ["src", "testsupport"]

    def in_folder(self, path, folder):
        return path.startswith(os.path.join(self.src, folder) + os.sep)

    def in_app(self, path):
        return self.in_folder(path, "app")

    def links_qt(self, target):
        return any(link.startswith("Qt") for name in target.closure if name in self.targets
                   for link in self.targets[name].links)

    def is_core_file(self, path):
        if not path.startswith(self.src + os.sep) or self.in_tests(path):
            return False
        if any(self.in_folder(path, folder) for folder in UNPREFIXED_QT_FOLDERS):
            owners = self.owners(path)
            return bool(owners) and not any(self.links_qt(t) for t in owners)
        relative = os.path.relpath(path, self.src).split(os.sep)
        return len(relative) >= 2 and not WINDOW_NAME.match(relative[-1])

    def subsystem(self, path):
        """The folder directly below src/ that holds path (None outside src/)."""
        if not path.startswith(self.src + os.sep):
            return None
        return os.path.relpath(path, self.src).split(os.sep)[0]

    def is_foreign_window(self, path, header):
        """A window header of another subsystem that it does not offer as a shared widget."""
        if not WINDOW_NAME.match(os.path.basename(header)) or self.in_harness(path) or self.in_app(path):
            return False
        mine, theirs = self.subsystem(path), self.subsystem(header)
        if mine is None or theirs is None or mine == theirs or theirs in UNPREFIXED_QT_FOLDERS:
            return False
        return os.path.relpath(header, self.src) not in self.shared_widgets

    def is_program_header(self, header):
        """A header of the program itself: of vellum_app, or of src/app/ and no library."""
        owners = self.owners(header)
        return self.in_app(header) and (not owners or any(t.name == PROGRAM_LIBRARY for t in owners))

    def owners(self, header):
        """The targets a file belongs to: those that list it or its .cpp, else
        the libraries of its folder (window libraries for F files)."""
        stem, _ = os.path.splitext(header)
        listed = self.compiled_by.get(header, []) + self.compiled_by.get(stem + ".cpp", [])
        if listed:
            return list({t.name: t for t in listed}.values())
        folder = os.path.dirname(header)
        window = bool(WINDOW_NAME.match(os.path.basename(header)))
        while folder.startswith(self.src + os.sep):
            here = [t for t in self.targets.values() if t.folder == folder]
            if here:
                kind = [t for t in here if t.name.endswith("_windows") == window]
                return kind or here
            folder = os.path.dirname(folder)
        return []

    def resolve(self, path, included):
        """The header a quoted include names: next to the file (local), else below src/."""
        local = os.path.normpath(os.path.join(os.path.dirname(path), included))
        if os.path.isfile(local):
            return local, True
        rooted = os.path.normpath(os.path.join(self.src, included))
        if os.path.isfile(rooted):
            return rooted, False
        return None, False

    def in_program(self, path):
        return self.in_folder(path, "program") and not self.in_tests(path)

    def in_host(self, path):
        return self.in_folder(path, "host") and not self.in_tests(path)

    def program_violation(self, relative, number, bracket, included, header):
        """A Qt, window, window kit or program header in the Qt-free program folder."""
        qt = bracket == "<" and QT_HEADER.match(included)
        window = bracket == '"' and WINDOW_NAME.match(os.path.basename(included))
        above = header is not None and any(self.in_folder(header, folder) for folder in UNPREFIXED_QT_FOLDERS)
        if qt or window or above:
            return [Violation("qt-in-program", relative, number, included,
                              "the program's ground floor (src/program) stays free of Qt and windows")]
        return []

    def host_violation(self, relative, number, included, header):
        """A header of a subsystem in the window kit."""
        if header is None or not header.startswith(self.src + os.sep):
            return []
        if self.subsystem(header) in HOST_MAY_INCLUDE:
            return []
        return [Violation("host-neutral", relative, number, included,
                          "the window kit (src/host) includes only src/host, src/program, src/config "
                          "and src/logstore: subsystems register with it")]

    def check_file(self, path):
        found = []
        relative = self.relative(path)
        core = self.is_core_file(path)
        program, host = self.in_program(path), self.in_host(path)
        with open(path, encoding="utf-8", errors="replace") as source:
            lines = source.readlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, included = match.groups()
            header, local = self.resolve(path, included) if bracket == '"' else (None, False)
            if program:
                found.extend(self.program_violation(relative, number, bracket, included, header))
            elif core:
                found.extend(self.core_violation(relative, number, bracket, included))
            if host:
                found.extend(self.host_violation(relative, number, included, header))
            if header is None:
                continue
            if self.is_program_header(header) and not self.in_app(path) and not self.in_harness(path):
                found.append(Violation("main-window", relative, number, included,
                                       "only the program (src/app) includes the main window's headers"))
            if not core and self.is_foreign_window(path, header):
                found.append(Violation("foreign-window", relative, number, included,
                                       "a window includes another subsystem's window header that is not a shared widget"))
            if not local:
                found.extend(self.check_link(path, relative, number, included, header))
        return found

    @staticmethod
    def core_violation(relative, number, bracket, included):
        if bracket == "<" and QT_HEADER.match(included):
            return [Violation("qt-in-core", relative, number, included, "a core file includes a Qt header")]
        if bracket == '"' and WINDOW_NAME.match(os.path.basename(included)):
            return [Violation("window-in-core", relative, number, included, "a core file includes a window header")]
        return []

    def check_link(self, path, relative, number, included, header):
        providers = {t.name for t in self.owners(header)}
        if not providers:
            return []
        users = self.owners(path) if path.endswith(".h") else self.compiled_by.get(path, [])
        missing = [t.name for t in users if not (t.closure & providers)]
        # A header is fine when any library of its folder may include it.
        if not users or (path.endswith(".h") and len(missing) < len(users)) or not missing:
            return []
        return [Violation("unlinked", relative, number, included,
                          f"{', '.join(sorted(missing))} does not link {' or '.join(sorted(providers))}")]

    def files(self):
        for top in ("src", "fuzz", "bench"):
            for folder, _dirs, names in os.walk(os.path.join(self.root, top)):
                for name in sorted(names):
                    if name.endswith(SOURCE_SUFFIXES):
                        yield os.path.join(folder, name)


def run(root, manifest, allow_path, out=sys.stdout, shared_path=None):
    checker = Checker(root, read_manifest(manifest), read_shared_widgets(shared_path))
    entries = read_allow_list(allow_path)
    used = set()
    failures, allowed, count = [], 0, 0
    for path in checker.files():
        count += 1
        for violation in checker.check_file(path):
            matched = allowed_by(entries, violation)
            if matched:
                allowed += 1
                used.update(matched)
            else:
                failures.append(violation)
    for violation in failures:
        print(violation.text(), file=out)
    for entry in entries:
        if entry not in used:
            print(f"note: allow-list entry no longer needed: {' '.join(e for e in entry if e)}", file=out)
    print(f"layering: {count} files, {len(failures)} violations, {allowed} allowed by the list", file=out)
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", required=True, help="the source tree (holds src/)")
    parser.add_argument("--manifest", required=True, help="layering-manifest.txt of the build tree")
    parser.add_argument("--allow", help="the allow-list file")
    parser.add_argument("--shared", help="the window headers subsystems offer each other")
    arguments = parser.parse_args()
    return run(arguments.root, arguments.manifest, arguments.allow, shared_path=arguments.shared)


if __name__ == "__main__":
    sys.exit(main())

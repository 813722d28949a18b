#!/usr/bin/env python3
"""Fails on any #include in src/ that goes against the order of src/layers.txt.

The order file names the folders of src/, lowest first, one a line as `folder  what it holds`. A
file includes from its own folder and from the folders listed before its own, never from one
listed after it. Every include written with quotes names its folder ("track/Waypoint.h"), and
that folder must be in the order; an include in angle brackets is checked the same way when it
names a folder of src/. Every folder of src/ must be in the order, and every folder in the order
must exist, so the file stays the map of src/.

Includes still waiting for their interface or their move are named in the tolerated list, one a
line as `file included`. The list only shrinks: the check fails on a listed include that is gone
(take its line off) as it does on a wrong include that is not listed.

It reads the sources as text (block comments blanked), with nothing beyond Python's standard
library; a source behind a link or of an unreasonable size is refused, not read. An include
through a macro (a library's `#include FT_FREETYPE_H`) is not followed.
"""

import argparse
import os
import re
import stat
import sys

SOURCE_ENDINGS = (".cpp", ".cc", ".c", ".h", ".hpp", ".inl")
# A source file larger than this is not ours to read as code.
MAX_FILE_BYTES = 4 * 1024 * 1024
MAX_LIST_BYTES = 256 * 1024

INCLUDE = re.compile(r"^[ \t]*#[ \t]*include\b(.*)$", re.M)
QUOTED = re.compile(r'^\s*"([^"]+)"')
ANGLED = re.compile(r"^\s*<([^>]+)>")
# A library's include through a macro (`#include FT_FREETYPE_H`) names no file of ours.
MACRO = re.compile(r"^\s*[A-Za-z_][A-Za-z_0-9]*\s*(?://.*)?$")
BLOCK_COMMENT = re.compile(r"/\*.*?\*/", re.S)


class ListError(ValueError):
    """A malformed order or tolerated list."""


def read_bounded(path, limit):
    """The text of a regular file that is no link and no larger than limit; None otherwise."""
    try:
        info = os.lstat(path)
    except OSError:
        return None
    if not stat.S_ISREG(info.st_mode) or info.st_size > limit:
        return None
    try:
        fd = os.open(path, os.O_RDONLY | getattr(os, "O_NOFOLLOW", 0))
    except OSError:
        return None
    with os.fdopen(fd, "rb") as f:
        data = f.read(limit + 1)
    if len(data) > limit:
        return None
    return data.decode("utf-8", errors="replace")


def list_lines(path):
    """The meaningful lines of a list file: comments and blank lines left out."""
    text = read_bounded(path, MAX_LIST_BYTES)
    if text is None:
        raise ListError(f"{path}: not a regular file of at most {MAX_LIST_BYTES} bytes")
    for number, line in enumerate(text.splitlines(), 1):
        line = line.strip()
        if line and not line.startswith("#"):
            yield number, line


def read_order(path):
    """The folders of the order file, lowest first."""
    order = []
    for number, line in list_lines(path):
        parts = line.split(None, 1)
        if len(parts) < 2:
            raise ListError(f"{path}:{number}: `{line}` says nothing of what the folder holds")
        folder = parts[0]
        if "/" in folder or folder in order:
            raise ListError(f"{path}:{number}: `{folder}` is no single new folder name")
        order.append(folder)
    if not order:
        raise ListError(f"{path}: names no folder")
    return order


def read_tolerated(path):
    """The tolerated includes as (file, included) pairs, or none when there is no list."""
    if path is None or not os.path.lexists(path):
        return []
    pairs = []
    for number, line in list_lines(path):
        parts = line.split()
        if len(parts) != 2:
            raise ListError(f"{path}:{number}: `{line}` is not `file included`")
        pairs.append((parts[0], parts[1]))
    return pairs


def includes(text):
    """(line number, what follows #include) for each include of the text."""
    # Comments give way to spaces and line breaks, so line numbers stay.
    text = BLOCK_COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)
    for match in INCLUDE.finditer(text):
        yield text.count("\n", 0, match.start()) + 1, match.group(1)


def sources(src):
    """Each file of src/ (relative to it, with '/'), and each entry that is refused: links."""
    found, refused = [], []
    for folder, dirs, files in os.walk(src):
        for name in sorted(dirs):
            if os.path.islink(os.path.join(folder, name)):
                refused.append(os.path.relpath(os.path.join(folder, name), src))
        dirs[:] = sorted(d for d in dirs if not os.path.islink(os.path.join(folder, d)))
        for name in sorted(files):
            rel = os.path.relpath(os.path.join(folder, name), src).replace(os.sep, "/")
            found.append(rel)
    return found, refused


def check(src, order_path, tolerated_path=None):
    """The problems found, one line each; empty when src/ keeps the order."""
    order = read_order(order_path)
    rank = {folder: i for i, folder in enumerate(order)}
    tolerated = read_tolerated(tolerated_path)
    problems = []
    shown = os.path.basename(os.path.normpath(src))
    # The lists are named as from the folder that holds src/.
    base = os.path.dirname(os.path.abspath(src))
    order_shown = os.path.relpath(os.path.abspath(order_path), base)
    tolerated_shown = tolerated_path and os.path.relpath(os.path.abspath(tolerated_path), base)

    folders = sorted(e for e in os.listdir(src) if os.path.isdir(os.path.join(src, e)))
    for folder in folders:
        if folder not in rank:
            problems.append(f"{shown}/{folder}/: a folder not in {order_shown}")
    for folder in order:
        if folder not in folders:
            problems.append(f"{order_shown}: {folder} is no folder of {shown}/")

    found, refused = sources(src)
    for rel in refused:
        problems.append(f"{shown}/{rel}: a link, not read")
    wrong = []
    for rel in found:
        if not rel.endswith(SOURCE_ENDINGS):
            continue
        path = os.path.join(src, rel)
        where = f"{shown}/{rel}"
        folder = rel.split("/", 1)[0] if "/" in rel else None
        if folder is None or folder not in rank:
            if folder is None:
                problems.append(f"{where}: a source outside the folders of the order")
            continue
        text = read_bounded(path, MAX_FILE_BYTES)
        if text is None:
            problems.append(f"{where}: a link or over {MAX_FILE_BYTES} bytes, not read")
            continue
        for line, rest in includes(text):
            quoted = QUOTED.match(rest)
            angled = ANGLED.match(rest)
            if quoted:
                target = quoted.group(1)
            elif angled:
                target = angled.group(1)
                if target.split("/", 1)[0] not in folders or "/" not in target:
                    continue
            elif MACRO.match(rest):
                continue
            else:
                problems.append(f"{where}:{line}: an include the check cannot read")
                continue
            to = target.split("/", 1)[0] if "/" in target else None
            if to is None:
                problems.append(f"{where}:{line}: \"{target}\" names no folder of the order")
            elif to not in rank:
                problems.append(f"{where}:{line}: {target}: {to} is not in the order")
            elif rank[to] > rank[folder]:
                wrong.append((f"{shown}/{rel}", target, line, folder, to))

    listed = set(tolerated)
    for rel, target, line, folder, to in wrong:
        if (rel, target) in listed:
            continue
        problems.append(f"{rel}:{line}: {folder} includes {target}, but {to} lies above {folder}")
    seen = {(rel, target) for rel, target, *_ in wrong}
    for pair in tolerated:
        if pair not in seen:
            problems.append(f"{tolerated_shown}: `{pair[0]} {pair[1]}` no longer happens: "
                            "take its line off")
    return problems


def main(argv=None):
    here = os.path.dirname(os.path.abspath(__file__))
    repo = os.path.dirname(here)
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    parser.add_argument("--src", default=os.path.join(repo, "src"), help="the source folder")
    parser.add_argument("--order", help="the order file (the source folder's layers.txt)")
    parser.add_argument("--tolerated", default=os.path.join(here, "layers_tolerated.txt"),
                        help="the includes still tolerated against the order")
    args = parser.parse_args(argv)
    order = args.order or os.path.join(args.src, "layers.txt")
    try:
        problems = check(args.src, order, args.tolerated)
    except ListError as e:
        print(e)
        return 1
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

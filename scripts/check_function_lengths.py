#!/usr/bin/env python3
"""Fails on any function in src/ longer than the limit (80 lines), so that each fits on a screen.

A function's length runs from the first line of its declaration (a template line included) to
its closing brace. Lambdas and local classes inside a function count towards it; a lambda that
initialises a variable outside any function counts as a function of that variable's name.

Functions still waiting to be split are named in scripts/long_functions.txt, one a line as
`file function  note`. The list only shrinks: the check fails on a listed function that is no
longer long (take its line off) as it does on a long one that is not listed.

It reads the code as text (comments, strings and preprocessor lines blanked, braces matched), so
it needs nothing beyond Python's standard library. What it does not measure: a lambda passed as
an argument outside any function, and code that only a preprocessor branch makes whole.
"""

import argparse
import os
import re
import sys

LIMIT = 80
SOURCE_ENDINGS = (".cpp", ".cc", ".h", ".hpp")
# A source file larger than this is not ours to read as code.
MAX_FILE_BYTES = 4 * 1024 * 1024

IDENT = re.compile(r"[A-Za-z_][A-Za-z_0-9]*")
RAW_STRING = re.compile(r'(?:u8|[uUL])?R"([^()\\\s]{0,16})\(')
CONTAINER = re.compile(
    r"^(?:(?:inline\s+)?namespace\b|extern\s*\"\"\s*$|(?:class|struct|union|enum)\b)")
ACCESS = re.compile(r"^(?:(?:public|private|protected)\s*:(?!:)\s*)+")
ACCESS_LABEL = re.compile(r"(?:public|private|protected)\s*:(?!:)\s*")
ATTRIBUTE = re.compile(r"\[\[.*?\]\]", re.S)
# What may stand between a function's parameter list and its body.
TRAILER_WORDS = {"const", "volatile", "noexcept", "override", "final", "mutable", "constexpr",
                 "consteval", "requires", "try"}
NOT_NAMES = {"if", "for", "while", "switch", "return", "sizeof", "decltype", "alignof",
             "alignas", "noexcept", "static_assert", "catch", "__attribute__", "requires"}


def blank_code(text):
    """The text with comments, string and character literals and preprocessor lines replaced by
    spaces (line breaks kept, so line numbers stay), strings keeping their quotes."""
    out = list(text)
    n = len(text)
    i = 0
    line_start = True

    def blank(a, b):
        for k in range(a, b):
            if out[k] != "\n":
                out[k] = " "

    while i < n:
        c = text[i]
        if c == "\n":
            line_start = True
            i += 1
            continue
        if line_start and c in " \t":
            i += 1
            continue
        if line_start and c == "#":
            # A directive runs to the end of its line, and on over escaped line breaks.
            j = i
            while j < n and text[j] != "\n":
                if text[j] == "\\" and j + 1 < n and text[j + 1] == "\n":
                    j += 2
                    continue
                if text.startswith("/*", j):
                    end = text.find("*/", j + 2)
                    j = n if end < 0 else end + 2
                    continue
                j += 1
            blank(i, j)
            i = j
            continue
        line_start = False
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            blank(i, j)
            i = j
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            j = n if end < 0 else end + 2
            blank(i, j)
            i = j
            continue
        raw = RAW_STRING.match(text, i) if c in "uULR" else None
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            close = ")" + raw.group(1) + '"'
            body = raw.end()
            end = text.find(close, body)
            j = n if end < 0 else end + len(close)
            blank(body, j - 1 if end >= 0 else j)
            i = j
            continue
        if c == '"' or c == "'":
            if c == "'" and i > 0 and _in_number(text, i):
                # A digit separator, as in 1'000.
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            blank(i + 1, min(j, n))
            i = j + 1
            continue
        i += 1
    return "".join(out)


def _in_number(text, i):
    """Whether the quote at i stands inside a number literal (a digit separator)."""
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] in "_."):
        j -= 1
    return j < i and text[j].isdigit()


class Function:
    def __init__(self, name, first_line, last_line):
        self.name = name
        self.first_line = first_line
        self.last_line = last_line

    @property
    def length(self):
        return self.last_line - self.first_line + 1


def _matching(code, i, open_ch, close_ch):
    """The index of the bracket closing the one at i, or len(code)."""
    depth = 0
    n = len(code)
    while i < n:
        ch = code[i]
        if ch == open_ch:
            depth += 1
        elif ch == close_ch:
            depth -= 1
            if depth == 0:
                return i
        i += 1
    return n


def _strip_template(header):
    """The header without leading `template <...>` clauses and attributes."""
    header = ATTRIBUTE.sub(" ", header).strip()
    while header.startswith("template"):
        lt = header.find("<")
        if lt < 0:
            break
        depth = 0
        k = lt
        while k < len(header):
            if header[k] == "<":
                depth += 1
            elif header[k] == ">":
                depth -= 1
                if depth == 0:
                    break
            k += 1
        header = header[k + 1:].strip()
    return header


def _top_level_parens(header):
    """(open, close) index pairs of the parenthesised groups at the top level of the header."""
    groups = []
    depth = 0
    start = 0
    for k, ch in enumerate(header):
        if ch == "(":
            if depth == 0:
                start = k
            depth += 1
        elif ch == ")":
            depth -= 1
            if depth == 0:
                groups.append((start, k))
            if depth < 0:
                return []
    return groups if depth == 0 else []


def _strip_template_args(text):
    """The text without the `<...>` that closes it, if it ends with one."""
    if not text.endswith(">"):
        return text
    depth = 0
    for k in range(len(text) - 1, -1, -1):
        if text[k] == ">":
            depth += 1
        elif text[k] == "<":
            depth -= 1
            if depth == 0:
                return text[:k].rstrip()
    return text


def _name_before(header, k):
    """The possibly qualified name that ends just before index k (template arguments left out),
    or None."""
    text = header[:k].rstrip()
    op = re.search(r"((?:[A-Za-z_]\w*\s*(?:<[^()]*?>)?\s*::\s*)*)operator\b([^A-Za-z_0-9(]?.*)$",
                   text, re.S)
    if op:
        scope = re.sub(r"<[^()]*?>|\s+", "", op.group(1))
        return scope + "operator" + re.sub(r"\s+", "", op.group(2))
    parts = []
    while True:
        text = _strip_template_args(text)
        m = re.search(r"(~\s*)?([A-Za-z_]\w*)$", text)
        if not m:
            break
        parts.insert(0, ("~" if m.group(1) else "") + m.group(2))
        text = text[:m.start()].rstrip()
        if not text.endswith("::"):
            break
        text = text[:-2].rstrip()
    if not parts or parts[-1] in NOT_NAMES:
        return None
    return "::".join(parts)


def _function_name(header):
    """The name of the function whose body follows the header, or None when the header does not
    end a function declaration (a variable, an initialiser, a control statement)."""
    header = _strip_template(ACCESS.sub("", header.strip()))
    if not header or header.endswith(("=", ",", "(")):
        return None
    groups = _top_level_parens(header)
    # A lambda: its capture list ends just before its parameters, or before its body.
    before_params = header[:groups[-1][0]] if groups else ""
    if re.search(r"\]\s*$", before_params) or re.search(r"\[[^\[\]]*\]\s*$", header):
        return _lambda_variable(header)
    for open_at, close_at in groups:
        name = _name_before(header, open_at)
        if name is None:
            continue
        rest = header[close_at + 1:]
        # The call operator: the first parentheses are part of its name.
        if name.endswith("operator") and rest.lstrip().startswith("("):
            continue
        return name if _is_trailer(rest) else None
    return None


def _is_trailer(rest):
    """Whether what follows a parameter list may lead to a body: qualifiers, a trailing return
    type, a noexcept or requires clause, or a constructor's initialiser list."""
    rest = rest.strip()
    while rest:
        if rest.startswith("->"):
            return True
        if rest.startswith(":") and not rest.startswith("::"):
            return True
        if rest.startswith("&&"):
            rest = rest[2:].lstrip()
            continue
        if rest.startswith("&"):
            rest = rest[1:].lstrip()
            continue
        m = IDENT.match(rest)
        if not m or m.group(0) not in TRAILER_WORDS:
            return False
        rest = rest[m.end():].lstrip()
        if m.group(0) in ("noexcept", "requires") and rest.startswith("("):
            rest = rest[_matching(rest, 0, "(", ")") + 1:].lstrip()
        elif m.group(0) == "requires":
            return True
    return True


def _lambda_variable(header):
    """The name of the variable a lambda outside any function initialises, else `lambda`."""
    m = re.search(r"([A-Za-z_]\w*)\s*=\s*\[", header)
    return m.group(1) if m else "lambda"


def find_functions(text):
    """Every function body outside other functions, with its name and line span."""
    code = blank_code(text)
    line_of = []
    line = 1
    for ch in code:
        line_of.append(line)
        if ch == "\n":
            line += 1
    functions = []
    scopes = []  # names of the enclosing classes, None for other containers
    header_start = 0
    parens = 0
    i = 0
    n = len(code)
    while i < n:
        ch = code[i]
        if ch == "(":
            parens += 1
        elif ch == ")":
            parens = max(0, parens - 1)
        elif ch == "{" and parens > 0:
            # A braced value or a lambda inside a declaration's parentheses: part of the header.
            i = _matching(code, i, "{", "}") + 1
            continue
        elif ch == ";":
            parens = 0
            header_start = i + 1
        elif ch == "}":
            if scopes:
                scopes.pop()
            header_start = i + 1
        elif ch == "{":
            header = code[header_start:i]
            stripped = _strip_template(ACCESS.sub("", header.strip()))
            if CONTAINER.match(stripped) and not _top_level_parens(stripped):
                m = re.match(r"(?:class|struct|union)\s+(?:\w+\s+)*?([A-Za-z_][\w:]*)\s*"
                             r"(?:final\b)?\s*(?::(?!:)[^{]*)?$", stripped)
                scopes.append(m.group(1) if m else None)
                header_start = i + 1
                i += 1
                continue
            if _in_initialiser_list(header):
                # A constructor's member initialised with braces: part of the header.
                i = _matching(code, i, "{", "}") + 1
                continue
            name = _function_name(header)
            if name is None:
                # An initialiser or an enum's body: look inside for lambdas, as a scope.
                scopes.append(None)
                header_start = i + 1
                i += 1
                continue
            end = _matching(code, i, "{", "}")
            first = header_start + _declaration_offset(header)
            classes = [s for s in scopes if s]
            qualified = "::".join(classes + [name]) if classes and "::" not in name else name
            functions.append(Function(qualified, line_of[first], line_of[min(end, n - 1)]))
            header_start = end + 1
            i = end + 1
            continue
        i += 1
    return functions


def _declaration_offset(header):
    """Where the declaration starts in its header: past white space and access labels."""
    k = len(header) - len(header.lstrip())
    while (label := ACCESS_LABEL.match(header, k)) is not None:
        k = label.end()
    return k


def _in_initialiser_list(header):
    """Whether the header is a constructor's declaration part way through its initialiser list,
    so that the brace after it initialises a member."""
    h = _strip_template(ACCESS.sub("", header.strip()))
    groups = _top_level_parens(h)
    for open_at, close_at in groups:
        name = _name_before(h, open_at)
        if name is None:
            continue
        rest = h[close_at + 1:].lstrip()
        while True:
            m = IDENT.match(rest)
            if m and m.group(0) in ("noexcept",):
                rest = rest[m.end():].lstrip()
                continue
            break
        return rest.startswith(":") and not rest.startswith("::") and \
            re.search(r"[\w>]\s*$", h) is not None
    return False


def read_source(path):
    """A source file's text, read as a regular file and no larger than the bound."""
    if os.path.islink(path) or not os.path.isfile(path):
        raise OSError(f"{path}: not a regular file")
    with open(path, "rb") as f:
        data = f.read(MAX_FILE_BYTES + 1)
    if len(data) > MAX_FILE_BYTES:
        raise OSError(f"{path}: larger than {MAX_FILE_BYTES} bytes")
    return data.decode("utf-8", errors="replace")


def source_files(root, folder):
    top = os.path.join(root, folder)
    found = []
    for dirpath, dirnames, filenames in os.walk(top):
        dirnames[:] = sorted(d for d in dirnames
                             if not os.path.islink(os.path.join(dirpath, d)))
        for name in sorted(filenames):
            if name.endswith(SOURCE_ENDINGS):
                found.append(os.path.relpath(os.path.join(dirpath, name), root))
    return found


def read_allowed(path):
    """(file, function) pairs from the list; a line is `file function  note`."""
    allowed = {}
    if not os.path.exists(path):
        return allowed
    for number, line in enumerate(read_source(path).splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        parts = line.split(None, 2)
        if len(parts) < 3:
            raise ValueError(f"{path}:{number}: want `file function  note`, got `{line}`")
        allowed[(parts[0], parts[1])] = number
    return allowed


def check(root, folder="src", allowed_path=None, limit=LIMIT):
    """The problems found, one message each; none when every function fits."""
    allowed = read_allowed(allowed_path) if allowed_path else {}
    problems = []
    long_ones = set()
    seen = set()
    for rel in source_files(root, folder):
        key_file = rel.replace(os.sep, "/")
        try:
            text = read_source(os.path.join(root, rel))
        except OSError as e:
            problems.append(f"{key_file}: not read: {e}")
            continue
        for fn in find_functions(text):
            seen.add((key_file, fn.name))
            if fn.length <= limit:
                continue
            long_ones.add((key_file, fn.name))
            if (key_file, fn.name) not in allowed:
                problems.append(f"{key_file}:{fn.first_line}: {fn.name} is {fn.length} lines, "
                                f"over {limit}: split it into named steps")
    for (key_file, name), number in sorted(allowed.items(), key=lambda kv: kv[1]):
        if (key_file, name) in long_ones:
            continue
        why = "now fits" if (key_file, name) in seen else "is not found"
        problems.append(f"{allowed_path}:{number}: {key_file} {name} {why}; "
                        f"take its line off the list")
    return problems


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(here), help="the repository")
    parser.add_argument("--folder", default="src", help="the folder below the root to check")
    parser.add_argument("--allowed", default=os.path.join(here, "long_functions.txt"),
                        help="the list of functions still allowed to be long")
    parser.add_argument("--limit", type=int, default=LIMIT)
    parser.add_argument("--list", action="store_true",
                        help="print every function's length, longest first, and check nothing")
    args = parser.parse_args(argv)
    if args.list:
        rows = []
        for rel in source_files(args.root, args.folder):
            for fn in find_functions(read_source(os.path.join(args.root, rel))):
                rows.append((fn.length, rel, fn.first_line, fn.name))
        for length, rel, line, name in sorted(rows, reverse=True):
            print(f"{length:5d} {rel}:{line} {name}")
        return 0
    problems = check(args.root, args.folder, args.allowed, args.limit)
    for p in problems:
        print(p)
    if problems:
        print(f"function lengths: {len(problems)} problem(s)")
        return 1
    print(f"function lengths: every function in {args.folder}/ fits in {args.limit} lines "
          f"but those listed in {os.path.relpath(args.allowed, args.root)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

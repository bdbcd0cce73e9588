#!/usr/bin/env python3
"""List the functions in src/ whose bodies are longer than a limit.

Prints "file:line name length" for every function (free function, member
function defined in a class or out of line, constructor) longer than the
limit, counting lines from the line of the name to the closing brace.
Lambdas and local classes count as part of the function around them.

Usage: scripts/long_functions.py [--limit N] [--all] [paths...]
Exit status 1 when a function is over the limit, 0 otherwise.
"""
import argparse
import os
import re
import sys


def strip(text):
    """Blank out comments, string and character literals, keep newlines."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                end = n if end < 0 else end + len(m.group(1)) + 2
                out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:end]))
                i = end
            else:
                out.append(c)
                i += 1
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                out.append(c)  # digit separator such as 1'000
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + c if j - i >= 2 else text[i:j])
            i = j
        elif c == "#" and (i == 0 or text[i - 1] == "\n" or text[:i].rstrip(" \t").endswith("\n")):
            j = i
            while True:  # a preprocessor line with its continuations
                k = text.find("\n", j)
                k = n if k < 0 else k
                if k > 0 and text[k - 1] == "\\":
                    j = k + 1
                    continue
                break
            out.append(re.sub(r"[^\n]", " ", text[i:k]))
            i = k
        else:
            out.append(c)
            i += 1
    return "".join(out)


KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof",
            "decltype", "alignof", "noexcept", "requires", "static_assert"}
NAME_BEFORE_PARAMS = re.compile(r"((?:[A-Za-z_]\w*\s*::\s*)*~?[A-Za-z_]\w*(?:\s*<[^;{}()]*>)?|operator\s*[^\s(]+(?:\s*\(\s*\))?)\s*$")


# A constructor's head up to a member initialized with braces.
MEMBER_BRACE_INIT = re.compile(r"\)\s*(?:noexcept\s*)?:(?!:)[^;{}]*[\w>]\s*$")


def function_name(head):
    """The function's name when the text before '{' ends a function head."""
    head = head.rstrip()
    # Drop a constructor's member initializers: ") : a_(x), b_{y}".
    depth = 0
    params_end = -1
    for k in range(len(head) - 1, -1, -1):
        ch = head[k]
        if ch in ")]}":
            depth += 1
        elif ch in "([{":
            depth -= 1
        elif depth == 0 and ch == ":" and (k == 0 or head[k - 1] != ":") and (k + 1 >= len(head) or head[k + 1] != ":"):
            head = head[:k].rstrip()
            break
        elif depth == 0 and ch in ";":
            break
    # Trailing qualifiers and a trailing return type.
    head = re.sub(r"\s*->\s*[^()]*$", "", head)
    while True:
        new = re.sub(r"\s*\b(const|noexcept|override|final|mutable|volatile|&&|&)\s*$", "", head)
        new = re.sub(r"\s*noexcept\s*\([^()]*\)\s*$", "", new)
        if new == head:
            break
        head = new
    if not head.endswith(")"):
        return None
    depth = 0
    for k in range(len(head) - 1, -1, -1):
        if head[k] == ")":
            depth += 1
        elif head[k] == "(":
            depth -= 1
            if depth == 0:
                m = NAME_BEFORE_PARAMS.search(head[:k])
                if not m:
                    return None
                name = re.sub(r"\s+", "", m.group(1))
                if name.split("::")[-1] in KEYWORDS:
                    return None
                return name
    return None


def functions(path):
    text = strip(open(path, encoding="utf-8", errors="replace").read())
    results = []
    # Scopes: 'ns' (namespace, class, struct, extern block) holds functions;
    # 'fn' is a function body; 'other' is anything else (initializers, enums).
    stack = []
    last = 0  # start of the current declaration's text
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "{":
            head = text[last:i]
            if not any(kind == "fn" for kind, _, _ in stack) and MEMBER_BRACE_INIT.search(head):
                # "S(int x) : y_{x}": a member's initializer, not a body; the
                # declaration goes on after it.
                stack.append(("init", None, 0))
                i += 1
                continue
            inside_fn = any(kind == "fn" for kind, _, _ in stack)
            kind, name = "other", None
            if not inside_fn:
                if re.search(r"\b(namespace|class|struct|union)\b[^()]*$", head) or re.search(r'\bextern\s*""\s*$', head):
                    kind = "ns"
                elif not re.search(r"=\s*$", head) and not re.search(r"\benum\b", head):
                    name = function_name(head)
                    if name:
                        kind = "fn"
            start_line = text.count("\n", 0, last + len(head) - len(head.lstrip())) + 1
            if kind == "fn":
                # The line of the name, not of the leading template or return type.
                pos = head.rfind(name.split("::")[-1].split("<")[0])
                start_line = text.count("\n", 0, last + pos) + 1
            stack.append((kind, name, start_line))
            last = i + 1
        elif c == "}":
            kind = None
            if stack:
                kind, name, start_line = stack.pop()
                if kind == "fn":
                    end_line = text.count("\n", 0, i) + 1
                    results.append((start_line, name, end_line - start_line + 1))
            if kind != "init":
                last = i + 1
        elif c == ";":
            last = i + 1
        elif c == ":" and (not stack or stack[-1][0] == "ns"):
            # access specifiers such as "public:" end a declaration
            if re.search(r"\b(public|private|protected)\s*$", text[last:i]):
                last = i + 1
        i += 1
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--limit", type=int, default=80)
    parser.add_argument("--all", action="store_true", help="print every function")
    parser.add_argument("paths", nargs="*", default=["src"])
    args = parser.parse_args()
    files = []
    for p in args.paths:
        if os.path.isdir(p):
            for root, _, names in os.walk(p):
                files += [os.path.join(root, f) for f in names if f.endswith((".cpp", ".h", ".hpp", ".cc"))]
        else:
            files.append(p)
    over = 0
    for f in sorted(files):
        for line, name, length in functions(f):
            if args.all or length > args.limit:
                print(f"{f}:{line} {name} {length}")
                over += length > args.limit
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())

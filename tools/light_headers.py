#!/usr/bin/env python3
"""Keeps component headers free of the JSON library.

Component headers include the light "engine/reflect/TypeRegistry.h" (names, lookups, HC_TYPE,
HC_ENUM_NAMES); the field builder and the JSON codecs are in "engine/reflect/TypeBuilder.h", which
only .cpp files include.

  tools/light_headers.py apply   moves Reflect bodies written in component headers into the .cpp
                                 (the header's own .cpp, else the nearest Register.cpp) and adds
                                 the TypeBuilder.h include to every .cpp that needs it; re-runnable
                                 (a second run changes nothing). Run clang-format after it (it does
                                 so itself on the files it touched when clang-format is found).
  tools/light_headers.py check   exit 1, naming the header and the include chain, when a component
                                 header reaches the JSON library or writes a Reflect body.

Run from anywhere inside the repository.
"""
import os
import re
import shutil
import subprocess
import sys

HEAVY = "engine/reflect/TypeBuilder.h"
# What a header must not reach: the JSON library and the headers built on it (its forward header,
# declarations only, is fine).
FORBIDDEN = re.compile(r"^(nlohmann/(?!json_fwd\.hpp$)|engine/reflect/(TypeBuilder|Codecs|Context)\.h$|engine/json/)")
# Folders whose headers are the product (tests, benchmarks and fuzz targets may do as they like).
SKIP_DIRS = ("tests/", "bench/", "fuzz/", "tools/", "build")

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.M)
REFLECT_INLINE = re.compile(r"static\s+void\s+Reflect\s*\(\s*TypeBuilder\s*<\s*([\w:]+)\s*>\s*&\s*b\s*\)\s*\{")
COMPONENT_HEADER = re.compile(r"\bHC_TYPE\s*\(|\bReflect\s*\(\s*TypeBuilder\s*<")
# A .cpp needs the heavy header when it writes a Reflect body or touches type details...
NEEDS_REFLECT = re.compile(
    r"\bTypeBuilder\s*<|\bTypeInfo\b|\bFieldInfo\b|\bMethodInfo\b|\bArgValue\b|\bArgKind\b"
    r"|\bCodec\s*<|\bAssetCache\s*<|\btype\(\)\s*->")
CONTEXTS = re.compile(r"\b(Read|Write|Remap)Context\b")
# ...or uses JSON (the `json` name, the library, the readers) that it does not reach otherwise.
JSON_READERS = re.compile(r"\bJson(Float|Double|Integer|Got|KindName)\b|\bReadJsonFile\b|\bShowInput\b")


def needs_heavy(code, reach):
    if NEEDS_REFLECT.search(code):
        return True
    if CONTEXTS.search(code) and "engine/reflect/Context.h" not in reach:
        return True
    bare = re.search(r"\bjson\b", re.sub(r"nlohmann::json\b", "", code))
    if bare and not re.search(r"\busing\s+json\s*=", code) and "engine/reflect/Codecs.h" not in reach:
        return True
    if "nlohmann" in code and "nlohmann/json.hpp" not in reach:
        return True
    if JSON_READERS.search(code) and "engine/json/JsonRead.h" not in reach:
        return True
    return False


def repo_root():
    out = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit("light_headers: run inside the repository")
    return out.stdout.strip()


def tracked(root, pattern):
    out = subprocess.run(["git", "ls-files", pattern], cwd=root, capture_output=True, text=True)
    files = [f for f in out.stdout.split("\n") if f]
    # Files added but not yet tracked count too.
    extra = subprocess.run(["git", "ls-files", "--others", "--exclude-standard", pattern],
                           cwd=root, capture_output=True, text=True)
    files += [f for f in extra.stdout.split("\n") if f]
    return sorted(set(f for f in files if os.path.exists(os.path.join(root, f))))


def read(root, rel):
    with open(os.path.join(root, rel), encoding="utf-8") as f:
        return f.read()


def write(root, rel, text):
    with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
        f.write(text)


def blank_code(text):
    """The text with comments, strings and character literals replaced by spaces (same length)."""
    out = list(text)
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
        elif text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            delim = m.group(1) if m else ""
            end = text.find(")" + delim + '"', i)
            j = n if end < 0 else end + len(delim) + 2
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            j += 1
        else:
            i += 1
            continue
        for k in range(i, min(j, n)):
            if out[k] != "\n":
                out[k] = " "
        i = j
    return "".join(out)


def scopes_at(code, pos):
    """Names of the namespaces and classes open at `pos`, outermost first, as (kind, name)."""
    stack = []
    last = 0
    for m in re.finditer(r"[{};]", code[:pos]):
        ch = m.group(0)
        if ch == "{":
            head = code[last:m.start()]
            k = re.search(r"\bnamespace\s+([\w:]+)\s*$", head)
            c = re.search(r"(?<!enum\s)\b(class|struct)\s+(\w+)\b[^;()]*$", head)
            if k:
                stack.append(("namespace", k.group(1)))
            elif c and not re.search(r"\benum\s+(class|struct)\s+\w+[^;]*$", head):
                stack.append(("class", c.group(2)))
            else:
                stack.append(("block", ""))
        elif ch == "}":
            if stack:
                stack.pop()
        last = m.end()
    return [s for s in stack if s[0] != "block"]


def matching_brace(code, open_pos):
    depth = 0
    for i in range(open_pos, len(code)):
        if code[i] == "{":
            depth += 1
        elif code[i] == "}":
            depth -= 1
            if depth == 0:
                return i
    return -1


def closure(root, rel, graph_cache):
    """Every header `rel` reaches through quoted and angled includes, with one chain each."""
    seen = {}
    todo = [(rel, [rel])]
    while todo:
        cur, chain = todo.pop()
        for inc in includes_of(root, cur, graph_cache):
            near = os.path.normpath(os.path.join(os.path.dirname(cur), inc))
            if not os.path.exists(os.path.join(root, inc)) and os.path.exists(os.path.join(root, near)):
                inc = near
            if inc in seen:
                continue
            seen[inc] = chain + [inc]
            if os.path.exists(os.path.join(root, inc)):
                todo.append((inc, chain + [inc]))
    return seen


def includes_of(root, rel, cache):
    if rel not in cache:
        cache[rel] = INCLUDE.findall(blank_code_keep_includes(read(root, rel)))
    return cache[rel]


def blank_code_keep_includes(text):
    # Drop comments only (include paths are strings).
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def product_headers(root):
    return [h for h in tracked(root, "*.h") if not h.startswith(SKIP_DIRS)]


def is_component_header(text):
    return COMPONENT_HEADER.search(blank_code(text)) is not None


def reflect_home(root, header, classes):
    """The .cpp that takes a header's Reflect bodies, in the header's own library: its own .cpp,
    else one of its folder that registers the types, else its folder's Register.cpp, else one of
    its folder that includes it."""
    own = header[:-2] + ".cpp"
    if os.path.exists(os.path.join(root, own)):
        return own
    folder = os.path.dirname(header)
    near = sorted(f for f in tracked(root, "*.cpp") if os.path.dirname(f) == folder)
    registers = re.compile(r"[.>]\s*Of\s*<\s*(%s)\s*>" % "|".join(map(re.escape, classes)))
    for f in near:
        if registers.search(read(root, f)):
            return f
    if os.path.join(folder, "Register.cpp") in near:
        return os.path.join(folder, "Register.cpp")
    for f in near:
        if re.search(r'#\s*include\s*"%s"' % re.escape(header), read(root, f)):
            return f
    return None


def add_include(text, path):
    """Adds #include "path" in sorted place among the file's quoted includes (not its own header)."""
    line = '#include "%s"' % path
    if re.search(r'^\s*#\s*include\s*"%s"' % re.escape(path), text, re.M):
        return text
    lines = text.split("\n")
    incs = [i for i, l in enumerate(lines) if re.match(r"\s*#\s*include\s*[<\"]", l)]
    groups = []
    for i in incs:
        if re.match(r'\s*#\s*include\s*"', lines[i]):
            if groups and i == groups[-1][-1] + 1:
                groups[-1].append(i)
            else:
                groups.append([i])
    # A first include standing alone is the file's own header.
    if groups and groups[0][0] == incs[0] and len(groups[0]) == 1:
        groups = groups[1:]
    if groups:
        body = groups[-1]
        at = body[-1] + 1
        for i in body:
            if lines[i].strip() > line:
                at = i
                break
        lines.insert(at, line)
    elif incs:
        lines[incs[-1] + 1:incs[-1] + 1] = ["", line]
    else:
        lines[0:0] = [line, ""]
    return "\n".join(lines)


def move_reflect_bodies(root, touched, notes):
    for header in product_headers(root):
        text = read(root, header)
        code = blank_code(text)
        moved, owners = [], []
        for m in reversed(list(REFLECT_INLINE.finditer(code))):
            close = matching_brace(code, m.end() - 1)
            if close < 0:
                notes.append("%s: a Reflect body without its closing brace, left alone" % header)
                continue
            scopes = scopes_at(code, m.start())
            spaces = [n for k, n in scopes if k == "namespace"]
            classes = [n for k, n in scopes if k == "class"]
            if spaces != ["hc"] or not classes:
                notes.append("%s: a Reflect body outside a class of namespace hc, left alone" % header)
                continue
            owner = "::".join(classes)
            owners.append(classes[-1])
            body = text[m.end():close]
            moved.append("void %s::Reflect(TypeBuilder<%s>& b) {%s}\n" % (owner, m.group(1), body))
            text = text[:m.start()] + "static void Reflect(TypeBuilder<%s>& b);" % m.group(1) + text[close + 1:]
        if not moved:
            continue
        home = reflect_home(root, header, owners)
        if not home:
            notes.append("%s: no .cpp of its folder to take its Reflect bodies, left alone" % header)
            continue
        cpp = read(root, home)
        cpp = add_include(cpp, header)
        cpp = add_include(cpp, HEAVY)
        block = "\n".join(reversed(moved))
        end = cpp.rfind("}  // namespace hc")
        if end < 0:
            cpp = cpp.rstrip("\n") + "\n\nnamespace hc {\n\n" + block + "\n}  // namespace hc\n"
        else:
            cpp = cpp[:end].rstrip("\n") + "\n\n" + block + "\n" + cpp[end:]
        write(root, header, text)
        write(root, home, cpp)
        touched.update([header, home])
        notes.append("%s: %d Reflect bodies moved to %s" % (header, len(moved), home))


def add_heavy_includes(root, touched, notes):
    cache = {}
    # Every .cpp, and the headers of tests, benchmarks and fuzz targets (their fixtures may reflect
    # and read JSON inline).
    support = [h for h in tracked(root, "*.h") if h.startswith(SKIP_DIRS) and h != HEAVY]
    for cpp in tracked(root, "*.cpp") + support:
        text = read(root, cpp)
        reach = closure(root, cpp, cache)
        if HEAVY in reach or cpp == HEAVY:
            continue
        if not needs_heavy(blank_code(text), reach):
            continue
        write(root, cpp, add_include(text, HEAVY))
        touched.add(cpp)
        notes.append("%s: includes %s" % (cpp, HEAVY))


def apply(root):
    touched, notes = set(), []
    move_reflect_bodies(root, touched, notes)
    add_heavy_includes(root, touched, notes)
    fmt = shutil.which("clang-format")
    if fmt and touched:
        subprocess.run([fmt, "-i"] + sorted(touched), cwd=root, check=True)
    for n in notes:
        print(n)
    print("light_headers: %d files changed" % len(touched))


def check(root):
    faults = []
    cache = {}
    for header in product_headers(root):
        text = read(root, header)
        if not is_component_header(text):
            continue
        if REFLECT_INLINE.search(blank_code(text)):
            faults.append("%s: writes a Reflect body; put it in the .cpp (tools/light_headers.py "
                          "apply)" % header)
        for inc, chain in sorted(closure(root, header, cache).items(), key=lambda kv: (len(kv[1]), kv[0])):
            if FORBIDDEN.match(inc):
                faults.append("%s: reaches %s through %s; include the light "
                              "engine/reflect/TypeRegistry.h and keep JSON in the .cpp"
                              % (header, inc, " -> ".join(chain)))
                break
    for f in faults:
        print(f)
    if faults:
        print("light_headers: %d faults in component headers" % len(faults))
        return 1
    print("light_headers: component headers are free of the JSON library")
    return 0


def main(argv):
    if len(argv) != 2 or argv[1] not in ("apply", "check"):
        print(__doc__)
        return 2
    root = repo_root()
    if argv[1] == "apply":
        apply(root)
        return 0
    return check(root)


if __name__ == "__main__":
    sys.exit(main(sys.argv))

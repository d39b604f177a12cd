#!/usr/bin/env python3
"""scripts/check_includes.py BUILD_DIR: fails when a source file of the product (app/, src/, tools/,
networkdll/) includes one of the project's headers that belongs to a target outside its own target's
dependency closure: the layering that the linker enforces for symbols, enforced for headers too.

The targets, their sources, include folders and dependencies come from CMake's file API. A header belongs
to the target that compiles the source of the same name beside it, else to the targets with sources in its
folder; headers of folders that no target compiles (header-only pieces) are not checked.
"""
import json
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def codemodel(build):
    query = os.path.join(build, ".cmake", "api", "v1", "query", "codemodel-v2")
    if not os.path.exists(query):
        os.makedirs(os.path.dirname(query), exist_ok=True)
        open(query, "w").close()
        subprocess.run(["cmake", build], check=True, stdout=subprocess.DEVNULL)
    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    index = max(f for f in os.listdir(reply) if f.startswith("index-"))
    with open(os.path.join(reply, index)) as f:
        model_file = json.load(f)["reply"]["codemodel-v2"]["jsonFile"]
    with open(os.path.join(reply, model_file)) as f:
        model = json.load(f)
    targets = {}
    for ref in model["configurations"][0]["targets"]:
        with open(os.path.join(reply, ref["jsonFile"])) as f:
            targets[ref["id"]] = json.load(f)
    return model["paths"]["source"], targets


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release")
    root, targets = codemodel(build)
    names = {tid: t["name"] for tid, t in targets.items()}
    deps = {tid: [d["id"] for d in t.get("dependencies", [])] for tid, t in targets.items()}

    def closure(tid):
        seen, stack = {tid}, [tid]
        while stack:
            for d in deps.get(stack.pop(), []):
                if d not in seen:
                    seen.add(d)
                    stack.append(d)
        return seen

    sources = {}  # absolute source path -> target ids
    includes = {}  # target id -> include folders
    for tid, t in targets.items():
        for s in t.get("sources", []):
            path = os.path.normpath(os.path.join(root, s["path"]))
            if path.startswith(root + os.sep) and path.endswith((".cpp", ".h")):
                sources.setdefault(path, set()).add(tid)
        dirs = []
        for group in t.get("compileGroups", []):
            dirs += [i["path"] for i in group.get("includes", [])]
        includes[tid] = dirs
    by_folder = {}
    for path, tids in sources.items():
        by_folder.setdefault(os.path.dirname(path), set()).update(tids)

    def owners(header):
        stem = os.path.splitext(header)[0]
        for ext in (".cpp",):
            if stem + ext in sources:
                return sources[stem + ext]
        return by_folder.get(os.path.dirname(header), set())

    problems = []
    product = tuple(os.path.join(root, d) + os.sep for d in ("app", "src", "tools", "networkdll"))
    for path, tids in sorted(sources.items()):
        if path.startswith(build + os.sep) or not path.startswith(product):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for tid in tids:
            allowed = closure(tid)
            for match in INCLUDE.finditer(text):
                name = match.group(1)
                candidates = [os.path.join(os.path.dirname(path), name)] + [os.path.join(d, name) for d in includes[tid]]
                header = next((os.path.normpath(c) for c in candidates if os.path.isfile(c)), None)
                if not header or not header.startswith(root + os.sep) or header.startswith(build + os.sep):
                    continue
                own = owners(header)
                if own and not (own & allowed):
                    line = text.count("\n", 0, match.start()) + 1
                    problems.append("%s:%d: %s includes \"%s\" of %s, which it does not link" % (
                        os.path.relpath(path, root), line, names[tid], name,
                        " or ".join(sorted(names[o] for o in own))))
    for p in sorted(set(problems)):
        print(p)
    if problems:
        print("check_includes: %d include(s) outside their target's dependencies" % len(set(problems)))
        return 1
    print("check_includes: every project header a target includes is one it links")
    return 0


if __name__ == "__main__":
    sys.exit(main())

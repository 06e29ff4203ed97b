#!/usr/bin/env python3
"""Runs clang-tidy on the given files of one build tree, skipping a unit whose clean result is cached.

A unit's key is what clang-tidy reads for it: the text of every file the unit reads (so a changed header
re-analyses every unit that includes it, and a NOLINT comment counts), the compile command, the file's
path, the configuration (.clang-tidy) and the tool's version. The files a unit reads are those that the
tree's build recorded for its object (ninja's dependency log, as ccache's direct mode reads them); where
the tree holds no up-to-date record of the unit, the preprocessed unit with its comments stands in for
them. Only clean results are kept, one empty file per key in the cache folder; a unit with findings is
analysed again on every run until it is clean.

Usage: tidy-cached.py BUILD_DIR [--extra-arg ARG]... FILE...   (paths from the top of the tree)
Prints one summary line ("tidy: N files, M from the cache"); findings go to standard error. Exit status 1
when a file has findings or cannot be analysed.
"""

import concurrent.futures
import hashlib
import json
import os
import shlex
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CACHE = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "vostrel", "tidy")
JOBS = int(os.environ.get("VOSTREL_TIDY_JOBS", "2"))


def without_precompiled_header(args):
    """The compile command without the build's precompiled header: clang cannot read GCC's, and a unit read
    without it shows an include it lacks."""
    out, skip = [], False
    for i, arg in enumerate(args):
        if skip:
            skip = False
        elif arg == "-include" and i + 1 < len(args) and args[i + 1].endswith("cmake_pch.hxx"):
            skip = True
        elif arg != "-Winvalid-pch":
            out.append(arg)
    return out


def compile_commands(build_dir):
    commands = {}
    for entry in json.load(open(os.path.join(build_dir, "compile_commands.json"))):
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        args = without_precompiled_header(entry.get("arguments") or shlex.split(entry["command"]))
        commands[os.path.relpath(path, TOP)] = (entry["directory"], args)
    return commands


def recorded_inputs(build_dir):
    """The files each object of the tree read when it was last compiled, from ninja's dependency log:
    {object path: [file, ...]} (absolute paths), for the objects whose record is up to date only."""
    log = subprocess.run(["ninja", "-C", build_dir, "-t", "deps"], capture_output=True, text=True,
                         errors="surrogateescape")
    inputs, current = {}, None
    if log.returncode != 0:
        return inputs
    top = os.path.abspath(build_dir)
    for line in log.stdout.splitlines():
        if not line.strip():
            current = None
        elif not line.startswith(" "):
            target, _, state = line.partition(": #deps")
            current = None
            if state.rstrip().endswith("(VALID)"):
                current = inputs.setdefault(os.path.normpath(os.path.join(top, target)), [])
        elif current is not None:
            current.append(os.path.normpath(os.path.join(top, line.strip())))
    return inputs


def object_of(directory, args):
    for i, arg in enumerate(args[:-1]):
        if arg == "-o":
            return os.path.normpath(os.path.join(directory, args[i + 1]))
    return None


def write_tidy_database(build_dir, commands):
    """The commands as clang-tidy is to read them, in a folder of their own; returns the folder."""
    folder = os.path.join(build_dir, "CMakeFiles", "tidy-commands")
    os.makedirs(folder, exist_ok=True)
    entries = [{"directory": directory, "file": os.path.join(TOP, file), "arguments": args}
               for file, (directory, args) in commands.items()]
    with open(os.path.join(folder, "compile_commands.json"), "w") as out:
        json.dump(entries, out)
    return folder


def preprocess_args(args):
    """The compile command turned into one that writes the preprocessed unit, comments kept, to stdout."""
    out, skip = [], False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in ("-c", "-MD", "-MMD") or arg.startswith("-fsanitize"):
            continue
        out.append(arg)
    return out + ["-E", "-C", "-o", "-"]


def relative(text):
    # Keys do not depend on where the tree is: another clone of the same sources hits.
    return text.replace(TOP + "/", "").replace(TOP, ".")


class FileDigests:
    """The SHA-256 of each file's text, each file read once per run."""

    def __init__(self):
        self.known = {}

    def __call__(self, path):
        if path not in self.known:
            try:
                with open(path, "rb") as f:
                    self.known[path] = hashlib.sha256(f.read()).hexdigest()
            except OSError:
                self.known[path] = None
        return self.known[path]


def changed_since(built, read):
    """Whether a file the object read was changed after it was built (or the object is gone): its record may
    then no longer list what the unit reads."""
    try:
        when = os.stat(built).st_mtime_ns
        return any(os.stat(path).st_mtime_ns > when for path in read)
    except OSError:
        return True


def unit_key(file, directory, args, fixed, inputs, digests):
    digest = hashlib.sha256(fixed)
    digest.update(relative(file + "\0" + "\0".join(args) + "\0" + os.path.relpath(directory, TOP)).encode())
    built = object_of(directory, args)
    read = inputs.get(built)
    if read and os.path.join(TOP, file) in read and not changed_since(built, read):
        files = [(relative(path), digests(path)) for path in read]
        if all(text is not None for _, text in files):
            digest.update(b"files\0")
            for path, text in files:
                digest.update(("%s\0%s\0" % (path, text)).encode("utf-8", "surrogateescape"))
            return digest.hexdigest()
    unit = subprocess.run(preprocess_args(args), cwd=directory, capture_output=True)
    if unit.returncode != 0:
        return None
    digest.update(b"preprocessed\0")
    digest.update(relative(unit.stdout.decode("utf-8", "surrogateescape")).encode("utf-8", "surrogateescape"))
    return digest.hexdigest()


def check(file, command, fixed, database, extra, inputs, digests):
    directory, args = command
    key = unit_key(file, directory, args, fixed, inputs, digests)
    if key is not None and os.path.exists(os.path.join(CACHE, key)):
        return file, True, ""
    tidy = subprocess.run(["clang-tidy", "--quiet", "-p", database] + [f"--extra-arg={a}" for a in extra] + [file],
                          cwd=TOP, capture_output=True, text=True, errors="replace")
    if tidy.returncode != 0:
        return file, False, tidy.stdout + tidy.stderr
    if key is not None:
        os.makedirs(CACHE, exist_ok=True)
        open(os.path.join(CACHE, key), "w").close()
    return file, False, ""


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 64
    # Paths are taken from the top of the tree, wherever this runs from.
    build_dir, rest, extra = os.path.join(TOP, argv[1]), argv[2:], []
    while len(rest) >= 2 and rest[0] == "--extra-arg":
        extra.append(rest[1])
        rest = rest[2:]
    commands = compile_commands(build_dir)
    missing = [f for f in rest if f not in commands]
    if missing:
        print("tidy: not in %s/compile_commands.json: %s" % (build_dir, " ".join(missing)), file=sys.stderr)
        return 1
    database = write_tidy_database(build_dir, commands)
    version = subprocess.run(["clang-tidy", "--version"], capture_output=True, text=True).stdout
    config = open(os.path.join(TOP, ".clang-tidy"), "rb").read()
    fixed = version.encode() + b"\0" + config + b"\0" + "\0".join(extra).encode() + b"\0"
    inputs, digests = recorded_inputs(build_dir), FileDigests()
    failed, cached = 0, 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=JOBS) as pool:
        work = pool.map(lambda f: check(f, commands[f], fixed, database, extra, inputs, digests), rest)
        for done, (file, hit, findings) in enumerate(work, 1):
            cached += hit
            print("[%d/%d] %s%s" % (done, len(rest), file, " (cached)" if hit else ""), flush=True)
            if findings:
                failed += 1
                sys.stderr.write(findings if findings.endswith("\n") else findings + "\n")
    print("tidy: %d files in %s, %d from the cache%s" %
          (len(rest), os.path.relpath(build_dir, TOP), cached, ", %d with findings" % failed if failed else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Runs clang-tidy on the given files of one build tree, skipping a unit whose clean result is cached.

A unit's key is what clang-tidy reads for it: the text of every file the unit reads (so a changed header
re-analyses every unit that includes it, and a NOLINT comment counts), the compile command, the file's
path, the configuration (.clang-tidy) and the tool's version. The files a unit reads are those that the
tree's build recorded for its object (ninja's dependency log, as ccache's direct mode reads them); where
the tree holds no up-to-date record of the unit, the preprocessed unit with its comments stands in for
them. Only clean results are kept, one empty file per key in the cache folder; a unit with findings is
analysed again on every run until it is clean.

A tree's test files are analysed in the batches the tree lists in test-batches.txt (the batched trees compile
them so), each batch one unit that includes its files: the standard library and GoogleTest, whose syntax
tree the checks walk in every unit, are then read once per batch instead of once per file. The files of a
batch are still the main file's includes that the header filter counts as ours, so every finding in them is
reported with its own file and line. A batch is taken together only when all its files are asked for and
share one compile command (a file that several programs compile is read alone); its key is made of its
files' keys.

Usage: tidy-cached.py BUILD_DIR [--extra-arg ARG]... FILE...   (paths from the top of the tree)
Prints one summary line ("tidy: N files, M from the cache[, K with findings]", K counting units); findings go
to standard error. Exit status 1 when a file has findings or cannot be analysed.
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


def with_file_replaced(file, command, source, rename_object):
    """The compile command of FILE with SOURCE in the file's place and its object renamed."""
    directory, args = command
    out, path = [], os.path.join(TOP, file)
    for i, arg in enumerate(args):
        if i > 0 and args[i - 1] == "-o":
            out.append(rename_object(arg))
        elif os.path.normpath(os.path.join(directory, arg)) == path:
            out.append(source)
        else:
            out.append(arg)
    return directory, out


def command_shape(file, command):
    """The compile command with the file and its object left out: equal for the files of one program."""
    directory, args = with_file_replaced(file, command, "<file>", lambda _: "<object>")
    return directory, tuple(args)


def units_of(build_dir, files, commands):
    """The files grouped into the units clang-tidy reads: each of the tree's test batches whose files are all
    asked for and share one command, and every other file alone; in the order the files were given."""
    wanted, batch_of = set(files), {}
    try:
        lines = open(os.path.join(build_dir, "test-batches.txt")).read().splitlines()
    except OSError:
        lines = []
    batches = [[m for m in line.split("\t") if m] for line in lines]
    # A file that several programs compile has a command for each, of which the tree's database keeps one:
    # it is read alone, and the rest of its batch together.
    times = {}
    for members in batches:
        for member in members:
            times[member] = times.get(member, 0) + 1
    for members in batches:
        members = [m for m in members if times[m] == 1]
        if len(members) < 2 or not all(m in wanted for m in members):
            continue
        if len({command_shape(m, commands[m]) for m in members}) == 1:
            for member in members:
                batch_of[member] = tuple(members)
    units, seen = [], set()
    for file in files:
        unit = batch_of.get(file, (file,))
        if unit not in seen:
            seen.add(unit)
            units.append(unit)
    return units


def batch_file(build_dir, members):
    """The file that includes a batch's members (absolute paths, so that findings name them as they are)."""
    folder = os.path.join(build_dir, "CMakeFiles", "tidy-batches")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, members[0].replace("/", "_"))
    text = "// Generated: a batch of test files for clang-tidy.\n" + "".join(
        '#include "%s"  // NOLINT(bugprone-suspicious-include): the batch is made of sources\n' % os.path.join(TOP, m)
        for m in members)
    if not os.path.exists(path) or open(path).read() != text:
        with open(path, "w") as out:
            out.write(text)
    return os.path.relpath(path, TOP)


def batch_command(file, batch, command):
    """A member's compile command with the batch file in its place."""
    return with_file_replaced(file, command, os.path.join(TOP, batch), lambda built: built + ".tidy-batch")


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


def check(unit, source, commands, fixed, database, extra, inputs, digests):
    """Analyses one unit (a file, or a batch's files through SOURCE), unless its clean result is cached."""
    keys = [unit_key(file, *commands[file], fixed, inputs, digests) for file in unit]
    key = None
    if all(k is not None for k in keys):
        key = keys[0] if len(unit) == 1 else hashlib.sha256(("batch\0" + "\0".join(keys)).encode()).hexdigest()
    if key is not None and os.path.exists(os.path.join(CACHE, key)):
        return unit, True, ""
    tidy = subprocess.run(["clang-tidy", "--quiet", "-p", database] + [f"--extra-arg={a}" for a in extra] + [source],
                          cwd=TOP, capture_output=True, text=True, errors="replace")
    if tidy.returncode != 0:
        return unit, False, tidy.stdout + tidy.stderr
    if key is not None:
        os.makedirs(CACHE, exist_ok=True)
        open(os.path.join(CACHE, key), "w").close()
    return unit, False, ""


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
    units = units_of(build_dir, rest, commands)
    sources, analysed = {}, dict(commands)
    for unit in units:
        sources[unit] = unit[0]
        if len(unit) > 1:
            sources[unit] = batch_file(build_dir, unit)
            analysed[sources[unit]] = batch_command(unit[0], sources[unit], commands[unit[0]])
    database = write_tidy_database(build_dir, analysed)
    version = subprocess.run(["clang-tidy", "--version"], capture_output=True, text=True).stdout
    config = open(os.path.join(TOP, ".clang-tidy"), "rb").read()
    fixed = version.encode() + b"\0" + config + b"\0" + "\0".join(extra).encode() + b"\0"
    inputs, digests = recorded_inputs(build_dir), FileDigests()
    failed, cached = 0, 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=JOBS) as pool:
        work = pool.map(lambda u: check(u, sources[u], commands, fixed, database, extra, inputs, digests), units)
        for done, (unit, hit, findings) in enumerate(work, 1):
            cached += len(unit) if hit else 0
            together = " and %d more of its batch" % (len(unit) - 1) if len(unit) > 1 else ""
            print("[%d/%d] %s%s%s" % (done, len(units), unit[0], together, " (cached)" if hit else ""), flush=True)
            if findings:
                failed += 1
                sys.stderr.write(findings if findings.endswith("\n") else findings + "\n")
    print("tidy: %d files in %s, %d from the cache%s" %
          (len(rest), os.path.relpath(build_dir, TOP), cached, ", %d with findings" % failed if failed else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Fault sweep of the real vorlix binary from outside: every Nth call of a
system call fails (strace -f -e inject=CALL:error=EIO:when=N), then a plain
re-run of the same week follows. Usage:

    scripts/strace_sweep.py [--vorlix build/vorlix] [--calls openat,read,...]
                            [--control today|classic] [--keep DIR]

The week: week 2 of the bundled example network (examples/net123), with
today's statements added (ARCHIVER ZIP, NAMES LOWER, OUTBOUND, LOGFILE) for
--control today. Hub 500 sends a difference file, node 77 a faulty segment
(rejected), hub 600 an archive (ZIP for today, ARC for classic).

Each injection is classified:
  false success  the faulty run ended 0-5 but its files differ from a clean
                 run's (the log file, the lock and temporary names aside);
  loss           after the re-run a submission is found nowhere, neither as
                 sent nor in its accepted form, or last week's issue is gone;
  diverted       the faulty run filed a submission in the bad-file
                 directory that the clean run accepts;
  hung           the faulty run did not end within a minute.
Needs strace, arc and python3 (scripts/deps.sh sweep).
"""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

WEEK1 = "1796378400"  # Friday 4 December 2026: issue 338
WEEK2 = "1796983200"  # Friday 11 December 2026: issue 345
DEFAULT_CALLS = ["openat", "read", "write", "lseek", "close", "fsync", "newfstatat", "getdents64",
                 "mkdir", "link", "unlink", "rename", "renameat2", "ftruncate", "flock"]
IGNORED = ("vorlix.log", "vorlix.lck")


def run(cmd, cwd, env, timeout=60):
    """Status, output and error output; a run that hangs counts as status -1."""
    try:
        p = subprocess.run(cmd, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=timeout)
    except subprocess.TimeoutExpired:
        return -1, "", "timed out"
    return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")


def arc_without_dates(data):
    """An ARC archive with each member's date and time cleared."""
    b = bytearray(data)
    at = 0
    while at + 2 <= len(b) and b[at] == 0x1A and b[at + 1] != 0:
        head = 2 + 13 + (10 if b[at + 1] == 1 else 14)
        if at + head > len(b):
            break
        stored = int.from_bytes(b[at + 15:at + 19], "little")
        b[at + 19:at + 23] = b"\0\0\0\0"
        at += head + stored
    return bytes(b)


def canonical(path):
    """The bytes of a file; an archive stands for its members (their times vary)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:1] == b"\x1a":
        return arc_without_dates(data)
    if data.startswith(b"PK\x03\x04"):
        try:
            with zipfile.ZipFile(path) as z:
                return b"ZIP:" + b"".join(n.encode() + b"\0" + z.read(n) + b"\0" for n in z.namelist())
        except Exception:
            return data
    return data


def is_temporary(name):
    return name.startswith("~") or name.startswith(".vorlix-") or name.endswith((".$$$", ".99$"))


def tree(root, final_only=True):
    files = {}
    for d, dirs, names in os.walk(root):
        for n in names:
            rel = os.path.relpath(os.path.join(d, n), root)
            low = n.lower()
            if final_only and (is_temporary(n) or low in IGNORED):
                continue
            files[rel] = canonical(os.path.join(d, n))
    return files


def prepare(base, example, control):
    shutil.copytree(example, base)
    for d in ("uploads", "mail", "update", "bad", "out", "msgs", "outb", "report"):
        os.makedirs(os.path.join(base, d), exist_ok=True)
    if control == "today":
        with open(os.path.join(base, "VORLIX.CTL")) as f:
            text = f.read()
        statements = "ARCHIVER ZIP\nNAMES LOWER\nOUTBOUND outb\nLOGFILE vorlix.log\n"
        text = text.replace("\nFILES\n", "\n" + statements + "\nFILES\n", 1)
        with open(os.path.join(base, "VORLIX.CTL"), "w") as f:
            f.write(text)


def pack_hub600(base, control, day):
    """Hub 600's segment as an archive; in week two with one node more, so
    that this week's form is not taken for last week's."""
    with open(os.path.join(base, "week1", "HUB600.338"), "rb") as f:
        data = f.read()
    if day != "338":
        data = data.rstrip(b"\x1a") + b",609,South Nine,Southside,Ola Pik,2-555-600-0009,9600,XA\r\n"
    name = "HUB600." + day
    up = os.path.join(base, "uploads")
    if control == "today":
        with zipfile.ZipFile(os.path.join(up, "HUB600.Z" + day[1:]), "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr(name, data)
    else:
        with open(os.path.join(up, name), "wb") as f:
            f.write(data)
        subprocess.run(["arc", "a", "HUB600.A" + day[1:], name], cwd=up, check=True,
                       stdout=subprocess.DEVNULL)
        os.remove(os.path.join(up, name))


def week_two_base(vorlix, scratch, example, control, env):
    """Week one run, then the week-two uploads: the starting tree of every
    run of a sweep, below scratch."""
    base = os.path.join(scratch, "base")
    prepare(base, example, control)
    shutil.copy(os.path.join(base, "week1", "HUB500.TXT"), os.path.join(base, "uploads"))
    pack_hub600(base, control, "338")
    status, out, err = run([vorlix], base, env)
    if status > 2:
        sys.exit("week one failed (%d):\n%s%s" % (status, out, err))
    for f in ("HUB500.D45", "NODE77.TXT"):
        shutil.copy(os.path.join(base, "week2", f), os.path.join(base, "uploads"))
    pack_hub600(base, control, "345")
    return base


def fresh_copy(base, scratch):
    """A copy of base under the same path every time: the batch file and the
    flow file name it."""
    work = os.path.join(scratch, "run")
    shutil.rmtree(work, ignore_errors=True)
    shutil.copytree(base, work, symlinks=True)
    return work


def count_calls(vorlix, work, env, call):
    out = os.path.join(work, "..", "count.strace")
    run(["strace", "-f", "-qq", "-o", out, "-e", "trace=" + call, vorlix], work, env)
    n = 0
    main_pid = None
    with open(out, errors="replace") as f:
        for line in f:
            pid, _, rest = line.partition(" ")
            if main_pid is None:
                main_pid = pid
            if pid == main_pid and rest.lstrip().startswith(call + "("):
                n += 1
    os.remove(out)
    return n


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--vorlix", default=os.path.join(here, "..", "build", "vorlix"))
    ap.add_argument("--calls", default=",".join(DEFAULT_CALLS))
    ap.add_argument("--control", choices=("today", "classic"), default="today")
    ap.add_argument("--keep", help="copy the tree of every violation below this directory")
    args = ap.parse_args()
    vorlix = os.path.abspath(args.vorlix)
    example = os.path.join(here, "..", "examples", "net123")
    scratch = tempfile.mkdtemp(prefix="vorlix-strace-")
    env = dict(os.environ, TZ="UTC", VORLIX_NOW=WEEK1)
    env.pop("VORLIX_ARC", None)
    env.pop("VORLIX_DRIVE_C", None)

    base = week_two_base(vorlix, scratch, example, args.control, env)
    env["VORLIX_NOW"] = WEEK2
    before = tree(base, final_only=False)

    def fresh():
        return fresh_copy(base, scratch)

    work = fresh()
    clean_status, out, err = run([vorlix], work, env)
    reference = tree(work)
    print("clean week two: status %d, %d files" % (clean_status, len(reference)))
    sent = {rel: data for rel, data in before.items() if rel.startswith("uploads" + os.sep)}
    bad_ref = {rel for rel in reference if rel.startswith("bad" + os.sep)}
    accepted = {rel: data for rel, data in reference.items()
                if rel.lower().startswith("master" + os.sep) and rel not in before}
    # Last week's issue and what goes with it, as far as the clean run keeps them.
    last_week = {rel: data for rel, data in before.items()
                 if rel.lower().startswith("out" + os.sep) and reference.get(rel) == data}

    totals = {"injections": 0, "clean": 0, "error": 0, "false": 0, "loss": 0, "diverted": 0, "hang": 0,
              "flags": 0}
    by_call = {}
    violations = []
    for call in args.calls.split(","):
        work = fresh()
        calls = count_calls(vorlix, work, env, call)
        t = by_call.setdefault(call, {"calls": calls, "injections": 0, "clean": 0, "error": 0,
                                      "false": 0, "loss": 0, "diverted": 0, "hang": 0, "flags": 0})
        for n in range(1, calls + 1):
            work = fresh()
            inject = "inject=%s:error=EIO:when=%d" % (call, n)
            status, out, err = run(["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + call, "-e",
                                    inject, vorlix], work, env)
            t["injections"] += 1
            after = tree(work)
            found = []
            if status == -1:
                found.append(("hang", "the run did not end within a minute"))
            elif 0 <= status <= 5:
                if after == reference:
                    t["clean"] += 1
                else:
                    diff = sorted(set(after) ^ set(reference)) + sorted(
                        r for r in after if r in reference and after[r] != reference[r])
                    found.append(("false", "status %d, differs: %s" % (status, " ".join(diff))))
            else:
                t["error"] += 1
            for rel in after:
                if rel.startswith("bad" + os.sep) and rel not in bad_ref:
                    found.append(("diverted", rel))
            # A busy flag the faulty run could not remove (an error status
            # said so) is cleared as the coordinator clears a stale one: the
            # re-run would wait a minute for it and give up.
            if status > 5:
                for d, _, names in os.walk(work):
                    for name in names:
                        if name.lower().endswith(".bsy"):
                            os.remove(os.path.join(d, name))
                            t["flags"] += 1
            # The plain re-run.
            run([vorlix], work, env)
            rerun = tree(work)
            contents = set(rerun.values())
            for rel, data in sent.items():
                forms = {data} | {a for r, a in accepted.items()
                                  if os.path.basename(r).split(".")[0].lower() ==
                                  os.path.basename(rel).split(".")[0].lower()}
                if not forms & contents:
                    found.append(("loss", "submission " + rel))
            for rel, data in last_week.items():
                if data not in contents:
                    found.append(("loss", "last week's " + rel))
            for kind in {k for k, _ in found}:
                t[kind] += 1
            for kind, what in found:
                violations.append("%s at %s: %s" % (kind, inject, what))
            if found and args.keep:
                shutil.copytree(work, os.path.join(args.keep, "%s-%d" % (call, n)), dirs_exist_ok=True)
        for k in totals:
            totals[k] += t[k]
        print("%-11s %5d calls: %5d injected, %4d clean, %4d error status, %3d false successes, "
              "%3d losses, %3d diverted, %d hung" % (call, t["calls"], t["injections"], t["clean"], t["error"],
                                                      t["false"], t["loss"], t["diverted"], t["hang"]), flush=True)
    print("total: %d injections, %d clean, %d error status, %d false successes, %d losses, %d diverted, "
          "%d hung; %d busy flags cleared before re-runs" %
          (totals["injections"], totals["clean"], totals["error"], totals["false"], totals["loss"],
           totals["diverted"], totals["hang"], totals["flags"]))
    for v in violations:
        print("  " + v)
    shutil.rmtree(scratch, ignore_errors=True)
    return 1 if totals["false"] or totals["loss"] or totals["diverted"] or totals["hang"] else 0


if __name__ == "__main__":
    sys.exit(main())

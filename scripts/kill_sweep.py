#!/usr/bin/env python3
"""Kill sweep of the real vorlix binary from outside: the weekly run of
week two is killed (SIGKILL) at the Nth call of a system call
(strace -f -e inject=CALL:signal=KILL:when=N), for every N of every call it
makes, and each kill is followed by the next week's run (week three), in
which every hub has sent a newer upload. Usage:

    scripts/kill_sweep.py [--vorlix build/vorlix] [--calls openat,read,...]
                          [--every K] [--timeout S] [--keep DIR]

The weeks are those of scripts/strace_sweep.py in today's configuration
(ARCHIVER ZIP, NAMES LOWER, OUTBOUND, LOGFILE, REPORT). After each week
three it checks that:
  published  the issue of week three is the clean run's, byte for byte (the
             newest upload of every hub), and the run ended 0-2;
  unblocked  no busy flag of the killed run held week three up (it ended
             within --timeout seconds, 10 by default, and left no flag);
  tidy       nothing is left in the upload, output or outbound directories
             that a clean week three does not leave (temporary names,
             archives, unpacking directories, older uploads).
--every K kills at every Kth call only (a sampled sweep). Needs strace and
python3 (scripts/deps.sh sweep).
"""
import argparse
import os
import shutil
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import strace_sweep as sweep  # noqa: E402

WEEK3 = "1797588000"  # Friday 18 December 2026: issue 352
WATCHED = ("uploads", "out", "outb")


def week_three_uploads(base):
    """Hub 500 and hub 600 send newer segments: one node more each."""
    up = os.path.join(base, "uploads")
    with open(os.path.join(base, "week1", "HUB500.TXT"), "rb") as f:
        hub500 = f.read().rstrip(b"\x1a")
    with open(os.path.join(up, "HUB500.TXT"), "wb") as f:
        f.write(hub500 + b",509,East Nine,Eastside,Al Pik,2-555-500-0009,9600,XA\r\n")
    with open(os.path.join(base, "week1", "HUB600.338"), "rb") as f:
        hub600 = f.read().rstrip(b"\x1a")
    with zipfile.ZipFile(os.path.join(up, "HUB600.Z52"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("HUB600.352", hub600 + b",609,South Nine,Southside,Ola Pik,2-555-600-0009,9600,XA\r\n"
                   b",610,South Ten,Southside,Ola Pik,2-555-600-0010,9600,XA\r\n")


def names(work, sub):
    found = set()
    for d, dirs, files in os.walk(os.path.join(work, sub)):
        for n in dirs + files:
            found.add(os.path.relpath(os.path.join(d, n), work))
    return found


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--vorlix", default=os.path.join(here, "..", "build", "vorlix"))
    ap.add_argument("--calls", default=",".join(sweep.DEFAULT_CALLS))
    ap.add_argument("--every", type=int, default=1)
    ap.add_argument("--timeout", type=int, default=10, help="seconds a week three may take (a held flag waits 60)")
    ap.add_argument("--keep", help="copy the tree of every violation below this directory")
    args = ap.parse_args()
    vorlix = os.path.abspath(args.vorlix)
    example = os.path.join(here, "..", "examples", "net123")
    scratch = tempfile.mkdtemp(prefix="vorlix-kill-")
    env = dict(os.environ, TZ="UTC", VORLIX_NOW=sweep.WEEK1)
    env.pop("VORLIX_ARC", None)
    env.pop("VORLIX_DRIVE_C", None)

    base = sweep.week_two_base(vorlix, scratch, example, "today", env)
    week2 = dict(env, VORLIX_NOW=sweep.WEEK2)
    week3 = dict(env, VORLIX_NOW=WEEK3)

    def fresh():
        return sweep.fresh_copy(base, scratch)

    # The clean weeks two and three.
    work = fresh()
    sweep.run([vorlix], work, week2)
    week_three_uploads(work)
    clean3, out, err = sweep.run([vorlix], work, week3)
    reference = sweep.tree(work)
    issue = [r for r in reference if r.startswith("out" + os.sep) and r.lower().endswith(".352")]
    left_ref = set().union(*(names(work, d) for d in WATCHED))
    print("clean week three: status %d, issue %s, %d files" % (clean3, " ".join(issue), len(reference)))
    if clean3 > 2 or not issue:
        sys.exit("the clean week three failed:\n" + out + err)

    totals = {"kills": 0, "published": 0, "unpublished": 0, "blocked": 0, "untidy": 0, "status": 0}
    violations = []
    for call in args.calls.split(","):
        work = fresh()
        calls = sweep.count_calls(vorlix, work, week2, call)
        t = {"kills": 0, "published": 0, "unpublished": 0, "blocked": 0, "untidy": 0, "status": 0}
        for n in range(1, calls + 1, args.every):
            work = fresh()
            inject = "inject=%s:signal=KILL:when=%d" % (call, n)
            sweep.run(["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + call, "-e", inject, vorlix],
                      work, week2)
            t["kills"] += 1
            week_three_uploads(work)
            status, out, err = sweep.run([vorlix], work, week3, timeout=args.timeout)
            after = sweep.tree(work)
            found = []
            if status == -1:
                found.append(("blocked", "week three did not end within %d seconds" % args.timeout))
            elif status > 2:
                found.append(("status", "week three ended %d: %s" % (status, (out + err).strip()[-300:])))
            if all(after.get(r) == reference[r] for r in issue):
                t["published"] += 1
            else:
                found.append(("unpublished", "week three's issue differs from the clean run's"))
            left = set().union(*(names(work, d) for d in WATCHED)) - left_ref
            left = {r for r in left if not r.lower().endswith((".351", ".352", ".z52", ".z51"))
                    or os.path.basename(r).startswith(("~", ".vorlix"))}
            stray = sorted(r for r in left if sweep.is_temporary(os.path.basename(r)) or r.startswith("uploads")
                           or r.lower().endswith(".bsy"))
            if stray:
                found.append(("untidy", " ".join(stray)))
            for kind in {k for k, _ in found}:
                t[kind] += 1
            for kind, what in found:
                violations.append("%s after %s: %s" % (kind, inject, what))
            if found and args.keep:
                shutil.copytree(work, os.path.join(args.keep, "%s-%d" % (call, n)), dirs_exist_ok=True)
        for k in totals:
            totals[k] += t[k]
        print("%-11s %5d calls: %5d kills, %5d next weeks published, %3d not, %3d blocked, %3d untidy, "
              "%3d failed" % (call, calls, t["kills"], t["published"], t["unpublished"], t["blocked"],
                              t["untidy"], t["status"]), flush=True)
    print("total: %d kills, %d next weeks published the newest uploads, %d did not, %d blocked by a flag, "
          "%d left files, %d failed" % (totals["kills"], totals["published"], totals["unpublished"],
                                        totals["blocked"], totals["untidy"], totals["status"]))
    for v in violations:
        print("  " + v)
    shutil.rmtree(scratch, ignore_errors=True)
    bad = totals["unpublished"] + totals["blocked"] + totals["untidy"] + totals["status"]
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())

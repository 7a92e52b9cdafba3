#!/usr/bin/env python3
"""How well a build kept its cores busy, from the build folder's .ninja_log.

Usage: scripts/build-concurrency.py build/.ninja_log [cores] [-v] [-c]

Prints, for each number of jobs running at once, the wall time spent so, and the core-seconds
left idle (fewer jobs than cores). With -v it lists the stretches of more than 0.3 s with idle
cores and the jobs that ran alone then: those are the steps everything else waited for.
With -c it prints the critical path: the chain of steps, each waiting for the one before, with
the most time in it (ninja's graph of the log's folder, each step timed as in the log); no
number of cores builds faster than that.
Run it on a clean build (a fresh build folder): ninja logs only what it ran.
Note: a moc step ("timestamp") runs several moc processes itself, so it may fill more than
one core while it is counted as one job.
"""
import os
import re
import subprocess
import sys


def jobs_of(path):
    seen = set()
    jobs = []
    for line in open(path):
        if line.startswith('#'):
            continue
        start, end, _, output, command_hash = line.rstrip('\n').split('\t')
        key = (start, end, command_hash)
        if key in seen:  # one step with several outputs
            continue
        seen.add(key)
        jobs.append((int(start), int(end), output))
    return jobs


def critical_path(build_dir, jobs):
    took = {}
    for start, end, output in jobs:
        took[output] = max(took.get(output, 0), end - start)
    graph = subprocess.run(['ninja', '-C', build_dir, '-t', 'graph'], check=True,
                           capture_output=True, text=True).stdout
    label, steps, inputs = {}, set(), {}
    for line in graph.splitlines():
        m = re.match(r'^"(\w+)" \[label="([^"]*)"(, shape=ellipse)?', line)
        if m:
            label[m.group(1)] = m.group(2)
            if m.group(3):
                steps.add(m.group(1))
            continue
        m = re.match(r'^"(\w+)" -> "(\w+)"', line)
        if m:
            inputs.setdefault(m.group(2), []).append(m.group(1))
    # A step's node stands between its inputs and its outputs; files wait for files.
    def files_before(node):
        found = []
        for i in inputs.get(node, []):
            found.extend(inputs.get(i, []) if i in steps else [i])
        return found
    finish, before = {}, {}
    sys.setrecursionlimit(100000)
    def done_at(node):
        if node not in finish:
            best, via = 0, None
            for i in files_before(node):
                t = done_at(i)
                if t > best:
                    best, via = t, i
            finish[node] = best + took.get(label[node], 0)
            before[node] = via
        return finish[node]
    last = max(label, key=lambda n: (n not in steps) and done_at(n))
    chain = []
    node = last
    while node is not None:
        if took.get(label[node]):
            chain.append(node)
        node = before[node]
    print(f'critical path {finish[last] / 1000:.1f} s:')
    for node in reversed(chain):
        print(f'  {took[label[node]] / 1000:7.1f} s  {label[node]}')


def main():
    args = [a for a in sys.argv[1:] if a not in ('-v', '-c')]
    if not args:
        sys.exit(__doc__)
    cores = int(args[1]) if len(args) > 1 else 2
    jobs = jobs_of(args[0])
    events = sorted([(s, 1, o) for s, e, o in jobs] + [(e, -1, o) for s, e, o in jobs],
                    key=lambda ev: (ev[0], ev[1]))
    spent = {}
    running = set()
    prev = events[0][0]
    stretches = []
    for t, delta, output in events:
        spent[len(running)] = spent.get(len(running), 0) + t - prev
        if t - prev > 300 and len(running) < cores:
            stretches.append((prev, t, sorted(running)))
        prev = t
        if delta > 0:
            running.add(output)
        else:
            running.discard(output)
    wall = events[-1][0] - events[0][0]
    print(f'wall {wall / 1000:.1f} s, summed job time {sum(e - s for s, e, _ in jobs) / 1000:.1f} s, '
          f'{len(jobs)} jobs')
    for n in sorted(spent):
        print(f'  {n} running: {spent[n] / 1000:7.1f} s')
    idle = sum(v * (cores - n) for n, v in spent.items() if n < cores) / 1000
    print(f'  idle core-seconds on {cores} cores: {idle:.1f} (about {idle / cores:.1f} s of wall)')
    if '-v' in sys.argv:
        for a, b, names in stretches:
            print(f'  {a / 1000:7.1f}-{b / 1000:7.1f} s, {len(names)} running: {" | ".join(names)}')
    if '-c' in sys.argv:
        critical_path(os.path.dirname(os.path.abspath(args[0])), jobs)


main()

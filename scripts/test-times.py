#!/usr/bin/env python3
"""How long the last test run took, summed by label, from a build folder.

Usage: scripts/test-times.py [build] [-n N]

Reads the last run's log (Testing/Temporary/LastTest.log) and the tests' labels (ctest), and
prints for each label the number of tests run and their summed seconds, then the N slowest tests
(10 unless -n says). Summed seconds do not move with how many tests ran at once as much as the
run's wall time does, so they compare runs on a busy machine better.
"""
import json
import re
import subprocess
import sys


def main():
    args = sys.argv[1:]
    slowest = 10
    if '-n' in args:
        i = args.index('-n')
        slowest = int(args[i + 1])
        del args[i:i + 2]
    build = args[0] if args else 'build'
    # Read before asking ctest for the labels: ctest starts a new log then.
    times = {}
    name = None
    with open(f'{build}/Testing/Temporary/LastTest.log', errors='replace') as log:
        for line in log:
            m = re.match(r'^\d+/\d+ Test: (.*)$', line)
            if m:
                name = m.group(1).strip()
                continue
            m = re.match(r'^Test time = +([0-9.]+) sec', line)
            if m and name is not None:
                times[name] = float(m.group(1))
                name = None
    shown = json.loads(subprocess.run(['ctest', '--show-only=json-v1'], cwd=build, check=True,
                                      capture_output=True, text=True).stdout)
    labels = {}
    for test in shown['tests']:
        for prop in test.get('properties', []):
            if prop['name'] == 'LABELS':
                labels[test['name']] = prop['value']
    by_label = {}
    for test, seconds in times.items():
        for label in labels.get(test, ['(none)']):
            count, total = by_label.get(label, (0, 0.0))
            by_label[label] = (count + 1, total + seconds)
    print(f'{"label":<14}{"tests":>7}{"seconds":>10}')
    for label, (count, total) in sorted(by_label.items(), key=lambda kv: -kv[1][1]):
        print(f'{label:<14}{count:>7}{total:>10.1f}')
    print(f'{"all":<14}{len(times):>7}{sum(times.values()):>10.1f}')
    if slowest > 0:
        print(f'\nslowest {slowest}:')
        for test, seconds in sorted(times.items(), key=lambda kv: -kv[1])[:slowest]:
            print(f'{seconds:>8.1f}  {test}')


if __name__ == '__main__':
    main()

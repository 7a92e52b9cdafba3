#!/usr/bin/env bash
# Runs the screen tests, which save every page and dialog at three widths in both themes, and
# writes an index page that shows them side by side, one row per screen.
set -euo pipefail
build_dir=$(cd "${1:-build}" && pwd)
shots="$build_dir/screenshots"
rm -rf "$shots"
mkdir -p "$shots"
# The sales screen's and the drawer's picture tests save only when told where to.
export KELVU_SHOT_DIR="$shots"
# A failing test still leaves the screenshots it took; the index shows what there is.
# The picture cases carry the "screenshots" label; some behaviour cases ("ui") save a picture
# of what they reached as well.
bash "$(dirname "$0")/run-tests.sh" "$build_dir" -L 'ui|screenshots' || echo "Some screen tests failed; the index shows what they saved." >&2

python3 - "$shots" <<'PY'
import html, os, re, sys
from collections import defaultdict

folder = sys.argv[1]
pattern = re.compile(r"^(?P<screen>.+?)(?:_(?P<width>\d{3,4}))?(?:_(?P<theme>light|dark))?(?:_(?P<part>\d+))?\.png$")
screens = defaultdict(list)
for name in sorted(os.listdir(folder)):
    match = pattern.match(name)
    if match:
        screens[match.group("screen")].append(name)

rows = []
for screen, files in sorted(screens.items()):
    images = "".join(
        f'<figure><a href="{html.escape(f)}"><img src="{html.escape(f)}" loading="lazy"></a>'
        f"<figcaption>{html.escape(f)}</figcaption></figure>" for f in files)
    rows.append(f'<section><h2 id="{html.escape(screen)}">{html.escape(screen)}</h2>{images}</section>')
index = "".join(f'<li><a href="#{html.escape(s)}">{html.escape(s)}</a> ({len(f)})</li>'
                for s, f in sorted(screens.items()))
page = f"""<!doctype html>
<meta charset="utf-8">
<title>Screens</title>
<style>
body {{ font: 14px sans-serif; margin: 16px; background: #f4f4f4; }}
section {{ display: flex; flex-wrap: wrap; gap: 12px; align-items: flex-start; margin-bottom: 24px; }}
h2 {{ width: 100%; margin: 8px 0 0; font-size: 16px; }}
figure {{ margin: 0; background: #fff; padding: 6px; border-radius: 6px; }}
img {{ max-height: 320px; display: block; }}
figcaption {{ font-size: 11px; color: #555; margin-top: 4px; }}
</style>
<h1>Screens ({sum(len(f) for f in screens.values())} pictures)</h1>
<ul>{index}</ul>
{"".join(rows)}
"""
with open(os.path.join(folder, "index.html"), "w", encoding="utf-8") as out:
    out.write(page)
print(os.path.join(folder, "index.html"))
PY

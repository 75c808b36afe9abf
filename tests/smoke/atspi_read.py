#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads the real reader over AT-SPI as a screen reader does: its instrument
# window and its list, then, after Down, Down and Return, the spectrum window
# it opens, stepping through the harmonics with Right and End and taking
# what the focus events say. Prints what it read; exits 1 on the first thing
# that is not as a screen reader user needs it.
#   atspi_read.py <reader pid> <instrument folder name>

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

pid = int(sys.argv[1])
folder = sys.argv[2]
contents = sys.argv[3]

# What the list must say for the second row: each field of the CONTENTS line
# (its fixed columns, 1-based start and width) with its column name and unit,
# numbers as written (the run uses the C locale).
FIELDS = [("Ton", 1, 3, None), ("Nr.", 5, 3, None), ("Obertöne", 9, 3, None),
          ("Pegel", 13, 5, "dB"), ("Frequenz", 19, 8, "Hz"), ("Frequenz gemessen", 28, 8, "Hz"),
          ("Start", 46, 6, "s"), ("Dauer", 53, 6, "s"), ("Spektral", 60, 8, "Hz")]
with open(contents, encoding="utf-8") as f:
    second = f.read().splitlines()[1]
cells = {name: second[pos - 1:pos - 1 + width].strip() for name, pos, width, _ in FIELDS}
expected_row = [name + " " + cells[name] + (" " + unit if unit else "")
                for name, _, _, unit in FIELDS]
tone = cells["Ton"]
count = int(cells["Obertöne"])
f0 = float(cells["Frequenz gemessen"])


def fail(what):
    print("FAILED: " + what, flush=True)
    sys.exit(1)


def check(condition, what):
    if not condition:
        fail(what)


def role(node):
    return node.getRoleName()


def reader_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def wait_for_frame(name, seconds=30):
    end = time.time() + seconds
    while time.time() < end:
        app = reader_app()
        if app is not None:
            for i in range(app.childCount):
                window = app.getChildAtIndex(i)
                if window is not None and window.name == name:
                    return window
        time.sleep(0.3)
    app = reader_app()
    seen = [] if app is None else [
        '%s "%s"' % (role(app.getChildAtIndex(i)), app.getChildAtIndex(i).name)
        for i in range(app.childCount)]
    fail('no window "%s" over AT-SPI (the reader shows: %s)' % (name, ", ".join(seen)))


def find(node, wanted_role, depth=0):
    if node is None or depth > 12:
        return None
    if role(node) == wanted_role:
        return node
    for i in range(min(node.childCount, 200)):
        hit = find(node.getChildAtIndex(i), wanted_role, depth + 1)
        if hit is not None:
            return hit
    return None


def show_tree(node, indent="  ", depth=0):
    # A table's cells are read below, row by row.
    if role(node) in ("table cell", "column header") or depth > 8:
        return
    line = '%s%s "%s"' % (indent * depth, role(node), node.name)
    if node.description:
        line += " (%s)" % node.description.replace("\n", " / ")[:60]
    print(line)
    for i in range(min(node.childCount, 50)):
        show_tree(node.getChildAtIndex(i), indent, depth + 1)


def keys_and_focus(keys):
    """Presses each key (xdotool) and returns the (name, description) of
    every object the reader reports as newly focused meanwhile."""
    said = []

    def on_focus(event):
        if event.detail1 == 1:
            said.append((event.source.name, event.source.description))

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    pending = list(keys)

    def press():
        if pending:
            subprocess.run(["xdotool", "key", pending.pop(0)], check=False)
            return True
        GLib.timeout_add(1500, lambda: pyatspi.Registry.stop() or False)
        return False

    GLib.timeout_add(700, press)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
    return said


# --- the instrument window ---------------------------------------------------
instrument = wait_for_frame(folder)
print("instrument window:")
show_tree(instrument)
check(role(instrument) == "frame", 'the instrument window is a "%s", not a frame' % role(instrument))
tones = find(instrument, "table")
check(tones is not None, "no table in the instrument window")
check(tones.name == "Töne", 'the list is named "%s"' % tones.name)
table = tones.queryTable()
check(table.nRows > 1, "the list has %d rows" % table.nRows)
row = [table.getAccessibleAt(1, c).name for c in range(9)]
print("row 2 as read: " + " | ".join(row))
expected = expected_row
check(row == expected, "row 2 reads %s, not %s" % (row, expected))

# Down selects the first row, Down the second; each is said as it is reached.
said = keys_and_focus(["Down", "Down"])
print("said on Down, Down: " + " / ".join(n for n, _ in said))
check(any(n == "Ton " + tone for n, _ in said), "Down did not say the second row")

# --- a spectrum window -------------------------------------------------------
subprocess.run(["xdotool", "key", "Return"], check=False)
spectrum = wait_for_frame("Violine %s.txt" % tone)
print("spectrum window:")
show_tree(spectrum)
check(role(spectrum) == "frame", 'the spectrum window is a "%s", not a frame' % role(spectrum))
plot = find(spectrum, "table")
check(plot is not None, "no harmonics table in the spectrum window")
check(plot.name.startswith("Spektrum Violine %s, %d Obertöne, stärkster bei " % (tone, count))
      and plot.name.endswith(" Hz"), 'the spectrum is named "%s"' % plot.name)
harmonics = plot.queryTable()
check(harmonics.nRows == count and harmonics.nColumns == 3,
      "the harmonics table is %d x %d" % (harmonics.nRows, harmonics.nColumns))
columns = [harmonics.getColumnDescription(c) for c in range(3)]
print("harmonic columns: " + " | ".join(columns))
check(columns == ["Frequenz", "Pegel", "Phase"], "columns %s" % columns)
check(plot.getState().contains(pyatspi.STATE_FOCUSED), "the spectrum does not have the focus")

said = keys_and_focus(["Right", "Right", "End"])
for name, description in said:
    print('said: "%s" - "%s"' % (name, description))
descriptions = [d for _, d in said]
for start in ("Oberton 1: %.2f Hz, Pegel " % f0, "Oberton 2: %.2f Hz, Pegel " % (2 * f0),
              "Oberton %d: %.2f Hz, Pegel " % (count, count * f0)):
    check(any(d.startswith(start) for d in descriptions), 'nothing said begins "%s"' % start)
check(not any("Phase" in d for d in descriptions), "a phase was said with phases hidden")
print("read as a screen reader would: passed", flush=True)

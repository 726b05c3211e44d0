"""The program's accessibility tree as a screen reader reads it over AT-SPI:
roles, names, states, text and relations on both pages, the buttons' action,
the message box, the refused date's announcement, the report's updates.
Usage (inside a private session bus): tree_check.py QUILLORA EXPECTED_PAGES"""
import os
import re
import subprocess
import sys
import time

from common import (Atspi, GLib, check, find_app, pump, pyatspi, start_launcher, states, text, wait_for,
                    xdotool)
import common

program, expected_file = sys.argv[1], sys.argv[2]
PROMPT = '出生日期,如19860121'
ERROR = '请按正确的格式填写，如19890121, 1-9月/日请用01-09表示.'
SHOWN = {pyatspi.STATE_SHOWING, pyatspi.STATE_VISIBLE}

launcher = start_launcher(True)
quillora = subprocess.Popen(['faketime', '2024-03-01 10:00:00', program])
app = find_app(None, 15)  # faketime runs the program as its child
if not check('the program is an application in the AT-SPI tree', app is not None):
    quillora.kill()
    sys.exit(1)

frame = app[0]
check('its window is a frame named by its title', (frame.getRole(), frame.name) == (pyatspi.ROLE_FRAME, 'Quillora'))
check('the frame is active and showing', {pyatspi.STATE_ACTIVE, pyatspi.STATE_SHOWING} <= states(frame))
kids = [frame[i] for i in range(frame.childCount)]


def one(role, test=lambda c: True):
    found = [c for c in kids if c.getRole() == role and test(c)]
    return found[0] if len(found) == 1 else None


entry = one(pyatspi.ROLE_ENTRY)
prompt = one(pyatspi.ROLE_LABEL, lambda c: c.name == PROMPT)
start = one(pyatspi.ROLE_PUSH_BUTTON, lambda c: c.name == '开始计算')
back = one(pyatspi.ROLE_PUSH_BUTTON, lambda c: c.name == '返回')
future = one(pyatspi.ROLE_PUSH_BUTTON, lambda c: c.name == '未来')
error_line = one(pyatspi.ROLE_NOTIFICATION)
report = one(pyatspi.ROLE_LABEL, lambda c: pyatspi.STATE_MULTI_LINE in states(c))
age = one(pyatspi.ROLE_LABEL, lambda c: text(c).endswith('岁了'))
found = dict(entry=entry, prompt=prompt, start=start, back=back, future=future, error_line=error_line, report=report,
             age=age)
check('every control has its role and name: ' + ', '.join(found),
      all(found.values()), 'missing: %s' % [k for k, v in found.items() if v is None])
if not all(found.values()):
    quillora.kill()
    sys.exit(1)
check('the pictures and the timer are left out', len(kids) == 10, [(c.getRoleName(), c.name) for c in kids])
check('the edit box is named by its prompt', entry.name == PROMPT)

relations = {r.getRelationType(): r.getTarget(0) for r in entry.getRelationSet()}
check('the edit box is labelled by its prompt', relations.get(pyatspi.RELATION_LABELLED_BY) == prompt)
relations = {r.getRelationType(): r.getTarget(0) for r in prompt.getRelationSet()}
check('the prompt is the label for the edit box', relations.get(pyatspi.RELATION_LABEL_FOR) == entry)

check('the edit box: focusable, focused, editable, single line, enabled, sensitive',
      {pyatspi.STATE_FOCUSABLE, pyatspi.STATE_FOCUSED, pyatspi.STATE_EDITABLE, pyatspi.STATE_SINGLE_LINE,
       pyatspi.STATE_ENABLED, pyatspi.STATE_SENSITIVE} <= states(entry))
check('a push button is focusable and sensitive, not editable',
      {pyatspi.STATE_FOCUSABLE, pyatspi.STATE_SENSITIVE} <= states(start) and pyatspi.STATE_EDITABLE not in states(start))
action = start.queryAction()
check('a push button has one action, click', (action.nActions, action.getName(0)) == (1, 'click'))


def frame_box():
    e = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.x + e.width, e.y + e.height


def inside_window(obj):
    e = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x0, y0, x1, y1 = frame_box()
    return x0 <= e.x and e.x + e.width <= x1 and y0 <= e.y and e.y + e.height <= y1


def check_page(page, shown, away):
    for obj in shown:
        check('%s: %s showing and visible, inside the window' % (page, obj.name.split('\n')[0] or obj.getRoleName()),
              SHOWN <= states(obj) and inside_window(obj), states(obj))
    for obj in away:
        check('%s: %s neither showing nor visible' % (page, obj.name.split('\n')[0] or obj.getRoleName()),
              not (SHOWN & states(obj)), states(obj))


check_page('entry page', [entry, prompt, start], [report, age, back, future, error_line])

# Text in characters, not bytes: the Chinese prompt reads back whole.
t = prompt.queryText()
check('the prompt reads back in characters', (t.getText(0, -1), t.characterCount) == (PROMPT, len(PROMPT)),
      (t.getText(0, -1), t.characterCount))
check('a character in the middle reads back', t.getText(4, 6) == ',如')
e4, e5 = t.getCharacterExtents(4, pyatspi.DESKTOP_COORDS), t.getCharacterExtents(5, pyatspi.DESKTOP_COORDS)
p = prompt.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
check('characters lie left to right inside the prompt',
      p.x <= e4[0] < e5[0] < p.x + p.width and p.y <= e5[1] < p.y + p.height, (e4, e5, p))

# Typing in the edit box, then 开始计算 pressed through its action.
win = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', '^Quillora$'], capture_output=True,
                     text=True, env=dict(os.environ, LC_ALL='C.UTF-8')).stdout.split()
xdotool('windowfocus', '--sync', win[0])
xdotool('type', '--delay', '60', '19900615')
check('typed digits read back from the edit box', wait_for(lambda: text(entry) == '19900615', 10), text(entry))
check('the caret follows the typing', entry.queryText().caretOffset == 8, entry.queryText().caretOffset)

start.queryAction().doAction(0)
dialog = wait_for(lambda: app.childCount == 2 and app[1], 10)
if check('开始计算 opens the message box', bool(dialog)):
    check('the message box is a dialog named by its caption', (dialog.getRole(), dialog.name) == (
        pyatspi.ROLE_DIALOG, 'Quillora提示'), (dialog.getRoleName(), dialog.name))
    check('the message box is active and modal, the window is not',
          {pyatspi.STATE_ACTIVE, pyatspi.STATE_MODAL} <= states(dialog) and pyatspi.STATE_ACTIVE not in states(frame))
    parts = [dialog[i] for i in range(dialog.childCount)]
    check('its text is a label that reads back', [(c.getRoleName(), c.name) for c in parts[:1]] == [
        ('label', '已开始计算，结果每秒更新一次。')] and text(parts[0]) == '已开始计算，结果每秒更新一次。')
    ok = parts[1] if len(parts) == 2 else None
    check('its OK button is a focused push button',
          ok is not None and (ok.getRole(), ok.name) == (pyatspi.ROLE_PUSH_BUTTON, '确定') and
          pyatspi.STATE_FOCUSED in states(ok))
    ok.queryAction().doAction(0)
    check('OK closes it', wait_for(lambda: app.childCount == 1, 10))
    check('the window is active again, the focus where it was',
          wait_for(lambda: pyatspi.STATE_ACTIVE in states(frame), 5) and pyatspi.STATE_FOCUSED in states(start))

check_page('result page', [report, age, back, future], [entry, prompt, start, error_line])


def flat(s):
    return re.sub(r'\|+', '|', re.sub(r'\s*\n\s*', '|', s)).replace(' ', '')


with open(expected_file, encoding='utf-8') as f:
    expected = {tuple(line.rstrip('\n').split('\t')) for line in f}
now = (flat(text(report)), text(age).replace(' ', ''))
check('the report and the age read back whole, Chinese intact, as at one second', now in expected, now)
lines = text(report).split('\n')
r = report.queryText()
first = r.getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_LINE_START)
check('the report reads line by line', first[0] == lines[0] + '\n' and first[1] == 0, first)
box = r.getRangeExtents(0, len(lines[0]), pyatspi.DESKTOP_COORDS)
check('its first line lies inside the window', inside_window(report) and box[2] > 0 and
      frame_box()[1] <= box[1] < frame_box()[3], box)

# The report changes once a second: one insertion a second, of digits only.
# Each insertion ends with the new last digit of the seconds, so the seconds
# it tells of are read from the events themselves: their arrival times over
# D-Bus wander on a loaded machine, the program's seconds do not.
events = []
pyatspi.Registry.registerEventListener(
    lambda e: events.append((time.monotonic(), e.any_data)) if e.source == report else None,
    'object:text-changed:insert')
loop = GLib.MainLoop()
GLib.timeout_add(5700, loop.quit)
listening = time.monotonic()
loop.run()
# What came in the first half second may have waited in the queue since before.
events = [(t, d) for t, d in events if t > listening + 0.5]
inserted = [d or '' for _, d in events]
check('what changes is digits', events and all(re.fullmatch(r'[0-9]+', d) for d in inserted), inserted)
steps = [(int(b[-1]) - int(a[-1])) % 10 for a, b in zip(inserted, inserted[1:]) if a.isdigit() and b.isdigit()]
check('the report tells of each second once, as it comes', 4 <= len(events) <= 6 and steps == [1] * (len(events) - 1),
      'insertions %s at %s' % (inserted, [round(t - events[0][0], 2) for t, _ in events]) if events else 'none')

# Back to the entry page, and a refused date: the error line is announced each time.
back.queryAction().doAction(0)
check('返回 brings the entry page back', wait_for(lambda: SHOWN <= states(entry), 5))
check_page('entry page again', [entry, prompt, start], [report, age, back, future])
entry.queryComponent().grabFocus()
check('the edit box takes the focus from a reader', wait_for(lambda: pyatspi.STATE_FOCUSED in states(entry), 5))
xdotool('key', 'ctrl+a', 'BackSpace')
xdotool('type', '--delay', '60', '1990')
wait_for(lambda: text(entry) == '1990', 5)
shown = []
pyatspi.Registry.registerEventListener(
    lambda e: shown.append(e.detail1) if e.source == error_line else None, 'object:state-changed:showing')
for attempt in (1, 2):
    start.queryAction().doAction(0)
    wait_for(lambda: shown.count(1) >= attempt, 5)
    check('refused date, click %d: the error line shows, announced' % attempt, shown.count(1) == attempt, shown)
check('the error line reads the sentence', text(error_line) == ERROR and error_line.name == ERROR, text(error_line))
check('the error line is showing', SHOWN <= states(error_line))
check('no message box for a refused date', app.childCount == 1)

quillora.terminate()
quillora.wait()
launcher.terminate()
sys.exit(1 if common.FAILURES else 0)

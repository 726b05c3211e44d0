"""What the screen reader tests share: checks that print ok / not ok, a
GLib loop pumped while waiting, and the program found in the AT-SPI tree."""
import os
import subprocess
import sys
import time

import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi, GLib  # noqa: E402
import pyatspi  # noqa: E402

FAILURES = 0


def check(what, ok, detail=''):
    global FAILURES
    print(('ok - ' if ok else 'not ok - ') + what, flush=True)
    if not ok:
        FAILURES += 1
        if detail:
            print('    ' + str(detail), flush=True)
    return ok


def pump(seconds=0.05):
    """Lets AT-SPI's events and replies in for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.01)


def wait_for(condition, timeout):
    """The first true value of condition() within timeout seconds, else None."""
    end = time.monotonic() + timeout
    while True:
        try:
            value = condition()
        except Exception:  # an object that went away mid-question
            value = None
        if value or time.monotonic() >= end:
            return value
        pump(0.02)


def bus_has(name):
    out = subprocess.run(['dbus-send', '--session', '--print-reply', '--dest=org.freedesktop.DBus',
                          '/org/freedesktop/DBus', 'org.freedesktop.DBus.NameHasOwner', 'string:' + name],
                         capture_output=True, text=True).stdout
    return 'boolean true' in out


def start_launcher(enabled):
    launcher = subprocess.Popen(['/usr/libexec/at-spi-bus-launcher', '--launch-immediately',
                                 '--a11y=%d' % (1 if enabled else 0)])
    if not wait_for(lambda: bus_has('org.a11y.Bus'), 10):
        print('not ok - the accessibility bus launcher never came')
        sys.exit(1)
    return launcher


def apps_of(pid=None):
    desktop = pyatspi.Registry.getDesktop(0)
    found = []
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == 'quillora' and (pid is None or app.get_process_id() == pid):
            found.append(app)
    return found


def find_app(pid, timeout):
    apps = wait_for(lambda: apps_of(pid), timeout)
    return apps[0] if apps else None


def maps(pid):
    with open('/proc/%d/maps' % pid) as f:
        return f.read()


# FLTK 1.4 draws text with Pango, whose font set-up thread runs whatever the
# program does: counted as the toolkit's, not the program's.
TOOLKIT_THREADS = ('[pango] fontcon',)


def threads(pid):
    """The program's own threads: all but the toolkit's."""
    count = 0
    for task in os.listdir('/proc/%d/task' % pid):
        try:
            with open('/proc/%d/task/%s/comm' % (pid, task)) as f:
                count += f.read().strip() not in TOOLKIT_THREADS
        except FileNotFoundError:
            pass  # ended meanwhile
    return count


def states(obj):
    """The object's states as AT-SPI's cache holds them once the program's
    events are in (a program that forgets to tell of a change fails here)."""
    pump(0.03)
    return set(obj.getState().getStates())


def text(obj):
    return obj.queryText().getText(0, -1)


def xdotool(*args):
    subprocess.run(['xdotool'] + list(args), env=dict(os.environ, LC_ALL='C.UTF-8'), check=False)

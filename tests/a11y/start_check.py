"""A reader that comes after the program: the program keeps to itself while
nobody asks for accessibility, starts nothing on the bus, and is in the
AT-SPI tree within a second of the session asking for it, whether the status
service comes later or is switched on.
Usage (inside a private session bus): start_check.py QUILLORA"""
import subprocess
import sys
import time

from common import apps_of, bus_has, check, maps, pump, start_launcher, threads, wait_for
import common

program = sys.argv[1]
ATK = 'libatk-bridge'


def appears_within(pids, limit):
    begin = time.monotonic()
    found = wait_for(lambda: all(apps_of(p) for p in pids), 5)
    took = time.monotonic() - begin
    return bool(found) and took <= limit, took


# No status service at all when the program starts: nothing is started for it.
first = subprocess.Popen([program])
pump(1.5)
check('with no accessibility bus, the program starts none', not bus_has('org.a11y.Bus'))
check('with no accessibility bus, the reader module stays unloaded', ATK not in maps(first.pid))
check('with no accessibility bus, one thread', threads(first.pid) == 1, threads(first.pid))

# The status service comes, saying no: still nothing loaded.
launcher = start_launcher(False)
second = subprocess.Popen([program])
pump(1.5)
check('accessibility off: the program is not in the tree', not apps_of())
for who, p in (('started before the status service', first.pid), ('started after it', second.pid)):
    check('accessibility off: the reader module stays unloaded (%s)' % who, ATK not in maps(p))
    check('accessibility off: one thread (%s)' % who, threads(p) == 1, threads(p))
check('accessibility off: only the small status module is loaded', 'a11y-status.so' in maps(second.pid))

# A reader switches accessibility on (as Orca does): both programs are found.
subprocess.run(['dbus-send', '--session', '--print-reply', '--dest=org.a11y.Bus', '/org/a11y/bus',
                'org.freedesktop.DBus.Properties.Set', 'string:org.a11y.Status', 'string:IsEnabled',
                'variant:boolean:true'], check=True, capture_output=True)
ok, took = appears_within([first.pid, second.pid], 1.0)
check('a reader started later finds the program within a second (took %.2f s)' % took, ok)
check('accessibility on: the bridge added no thread', threads(second.pid) == 1, threads(second.pid))

for p in (first, second):
    p.terminate()
    p.wait()
launcher.terminate()
sys.exit(1 if common.FAILURES else 0)

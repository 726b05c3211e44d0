#!/usr/bin/env bash
# Runs the commands that the README gives, exactly as it gives them, and checks
# what each promises: the run command opens the window (and says so when there
# is no display), the install that follows it lays out files that the validators accept, the
# package is whole and its program starts, the web page's server answers and
# its package installs, the Windows build makes its zip.
# The test command itself is the one running this. Run from scripts/test.sh.
set -uo pipefail
cd "$(dirname "$0")/../.."
source tests/x11/lib.sh
source tests/e2e/lib.sh
work=$(mktemp -d)
start_x
trap 'stop_x; rm -rf "$work"' EXIT

documented() {  # documented COMMAND: the README shows it verbatim
  check "README gives '$1'" grep -qF -- "$1" README.md
}

# A program that maps its window and ends with exit code 0 on Esc (within
# window_timeout seconds, 120 unless set: a first run builds it).
check_window_then_esc() {  # check_window_then_esc WHAT COMMAND...
  local what=$1 pid win code
  shift
  "$@" >"$work/out.txt" 2>&1 &
  pid=$!
  win=$(wait_for_window '^Quillora$' "${window_timeout:-120}")
  check "$what: the window maps" test -n "$win"
  sleep 0.5
  xdotool key Escape
  wait "$pid"
  code=$?
  check "$what: Esc ends it with exit code 0" eq "$code" 0
}

# Run, then install, in the README's order and as a new user meets them: in a
# fresh copy of the sources, whose build folder only the run command has made.
fresh=$work/fresh
mkdir -p "$fresh"
git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - 2>/dev/null | tar -xf - -C "$fresh"

# Run: with a display (the first run builds the program), then without one.
documented "bash scripts/run.sh"
cd "$fresh"
window_timeout=900 check_window_then_esc "run command" bash scripts/run.sh
cd - >/dev/null
(cd "$fresh" && env -u DISPLAY bash scripts/run.sh) >"$work/run.txt" 2>&1
code=$?
check "run command without a display fails" test "$code" -ne 0
check "... and says why" grep -q "DISPLAY is not set" "$work/run.txt"

# Install right after the run command, and the validators on what it laid out.
documented "cmake --install build --prefix"
(cd "$fresh" && cmake --install build --prefix "$work/prefix") >"$work/install.txt" 2>&1
code=$?
check "the install line works right after the run command" eq "$code" 0
((code == 0)) || cat "$work/install.txt"
id=com.quillora.Quillora
for f in bin/quillora share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/man/man1/quillora.1.gz \
         share/doc/quillora/copyright lib/*/quillora/a11y-status.so lib/*/quillora/a11y-atk.so; do
  check "installed $f" test -f "$(echo "$work/prefix/"$f)"
done
for size in 16 24 32 48 64 72 96 128 256; do
  check "icon ${size}x${size}" eq "$(identify -format '%wx%h' "$work/prefix/share/icons/hicolor/${size}x${size}/apps/$id.png")" "${size}x${size}"
done
check "desktop-file-validate accepts the desktop entry" desktop-file-validate "$work/prefix/share/applications/$id.desktop"
appstream_ok() { appstreamcli validate --no-net "$1" >"$work/appstream.txt" 2>&1 || { cat "$work/appstream.txt"; return 1; }; }
check "appstreamcli accepts the metainfo" appstream_ok "$work/prefix/share/metainfo/$id.metainfo.xml"
check "the installed program prints its version" grep -q '^Quillora ' <("$work/prefix/bin/quillora" --version)
# The web page's server is for the site that runs it: its package brings it, a
# plain install of the desktop program does not.
for f in bin/quillora-future lib/systemd/system/quillora-future.service \
         share/doc/quillora-future/examples/nginx-quillora-future.conf; do
  check "the plain install leaves out $f" test ! -e "$work/prefix/$f"
done

# The Debian package.
documented "bash scripts/package.sh"
bash scripts/package.sh >/dev/null
deb=$(ls dist/quillora_*_amd64.deb 2>/dev/null | head -n 1)
check "the package is built" test -f "$deb"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
check "named with the project version" eq "$(basename "$deb")" "quillora_${version}_amd64.deb"
documented "sudo apt install ./dist/quillora_${version}_amd64.deb"
documented "sudo apt remove quillora"
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents.txt"
for f in ./usr/bin/quillora ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
         ./usr/share/icons/hicolor/48x48/apps/$id.png ./usr/share/man/man1/quillora.1.gz \
         ./usr/share/doc/quillora/copyright ./usr/lib/x86_64-linux-gnu/quillora/a11y-atk.so \
         ./usr/lib/x86_64-linux-gnu/quillora/a11y-status.so; do
  check "the package holds $f" grep -qxF "$f" "$work/contents.txt"
done
depends=$(dpkg-deb -f "$deb" Depends)
for dep in fonts-noto-cjk xdg-utils libfltk1.3 libpng16-16 libc6 libatk-bridge2.0-0; do
  check "Depends names $dep" grep -q "\b$dep\b" <<<"$depends"
done
lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1
check "lintian finds no error" eq "$?" 0
grep '^E:' "$work/lintian.txt"
dpkg-deb -x "$deb" "$work/extracted"
check_window_then_esc "the packaged program" "$work/extracted/usr/bin/quillora"

# Installing it for real needs root and a machine where it is not installed yet.
if [[ $(id -u) -eq 0 ]] && ! dpkg-query -W -f='${Status}' quillora 2>/dev/null | grep -q 'install ok installed'; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" >"$work/apt.txt" 2>&1
  check "apt installs the package" eq "$?" 0
  check "the menu entry is in place" test -f /usr/share/applications/$id.desktop
  check_window_then_esc "the installed program" quillora
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq quillora >>"$work/apt.txt" 2>&1
  check "apt removes it again" test ! -e /usr/bin/quillora
else
  echo "skipped - installing with apt (needs root, and quillora not already installed)"
fi

# The web page's package beside it.
fdeb=dist/quillora-future_${version}_amd64.deb
check "the web page's package is built" test -f "$fdeb"
documented "sudo apt install ./dist/quillora-future_${version}_amd64.deb"
dpkg-deb -c "$fdeb" | awk '{print $6}' >"$work/future-contents.txt"
for f in ./usr/bin/quillora-future ./usr/lib/systemd/system/quillora-future.service \
         ./usr/share/doc/quillora-future/examples/nginx-quillora-future.conf ./usr/share/doc/quillora-future/copyright \
         ./usr/share/man/man8/quillora-future.8.gz; do
  check "quillora-future holds $f" grep -qxF "$f" "$work/future-contents.txt"
done
# Without a package: the server's own component, from the build the package came from.
documented "cmake --install build --component future"
cmake --install build --component future --prefix "$work/prefix-future" >"$work/install-future.txt" 2>&1
check "the server's component installs" eq "$?" 0
for f in bin/quillora-future lib/systemd/system/quillora-future.service \
         share/doc/quillora-future/examples/nginx-quillora-future.conf; do
  check "the component installs $f" test -f "$work/prefix-future/$f"
done
check "... and nothing of the desktop program" test ! -e "$work/prefix-future/bin/quillora"
depends=$(dpkg-deb -f "$fdeb" Depends)
for dep in libcpp-httplib0.11 libicu72 libc6; do
  check "quillora-future Depends names $dep" grep -q "\b$dep\b" <<<"$depends"
done
lintian --fail-on error "$fdeb" >"$work/lintian-future.txt" 2>&1
check "lintian finds no error in quillora-future" eq "$?" 0
grep '^E:' "$work/lintian-future.txt"
if [[ $(id -u) -eq 0 ]] && ! dpkg-query -W -f='${Status}' quillora-future 2>/dev/null | grep -q 'install ok installed'; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$fdeb" >"$work/apt-future.txt" 2>&1
  check "apt installs quillora-future" eq "$?" 0
  check "the installed server prints its version" grep -q '^quillora-future ' <(quillora-future --version)
  systemd-analyze verify /usr/lib/systemd/system/quillora-future.service >"$work/verify.txt" 2>&1
  check "systemd-analyze verify accepts the installed unit" eq "$?$(cat "$work/verify.txt")" 0
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq quillora-future >>"$work/apt-future.txt" 2>&1
  check "apt removes quillora-future again" test ! -e /usr/bin/quillora-future
else
  echo "skipped - installing quillora-future with apt (needs root, and it not already installed)"
fi

# The web page served locally: the command prints the address, the page
# answers there, and the command stops on SIGTERM.
documented "bash scripts/run-future.sh"
port=$(free_port)
bash scripts/run-future.sh "$port" >"$work/future.txt" 2>&1 &
pid=$!
for _ in $(seq 1200); do
  grep -q 'date_time=' "$work/future.txt" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
address=$(grep -o "http://127.0.0.1:$port/quillora/future.php?date_time=[0-9]*" "$work/future.txt" | head -n 1)
check "run-future.sh prints the page's address" test -n "$address"
check "the page answers there" eq "$(curl -sS -o "$work/future.html" -w '%{http_code}' "$address")" 200
check "... with the birth date read back" grep -q '1986年1月21日 星期二' "$work/future.html"
kill "$pid"
wait "$pid"
check "run-future.sh stops with exit code 0" eq "$?" 0
check "... and its server with it" test -z "$(curl -s "$address" 2>/dev/null)"

# The Windows build and its zip.
documented "bash scripts/build-windows.sh"
bash scripts/build-windows.sh >/dev/null
zip=dist/quillora-$version-win64.zip
check "the Windows zip is built" test -f "$zip"
cmake -E tar tf "$zip" >"$work/zip.txt"
check "the zip holds quillora.exe" grep -qx "quillora-$version-win64/quillora.exe" "$work/zip.txt"
check "the zip holds README.txt" grep -qx "quillora-$version-win64/README.txt" "$work/zip.txt"
(cd "$work" && cmake -E tar xf "$OLDPWD/$zip")
check "its README names the version" grep -q "$version" "$work/quillora-$version-win64/README.txt"
check "its exe is the one this build made" cmp -s "$work/quillora-$version-win64/quillora.exe" build/windows/app/quillora.exe

# The driver's example, taken from the README's code block.
example=$(awk '/^```/ { if (inside && block ~ /quillora-headless --now/) printf "%s", block; block = ""; inside = !inside; next }
               inside { block = block $0 "\n" }' README.md)
check "the README's driver example is found" test -n "$example"
check "the driver example reports an age" grep -q '岁了' <(bash -c "$example" 2>&1)

# The README's screenshots come from the X-server test's.
documented "bash scripts/update-screenshots.sh"
if [[ -f build/screenshots/linux-result.png ]]; then
  bash scripts/update-screenshots.sh "$work/docs" >/dev/null
  check "the screenshot script copies both pages" test -f "$work/docs/entry-page.png" -a -f "$work/docs/result-page.png"
  [[ -f build/screenshots/future-page-1280.png ]] &&
    check "... and the web page at both widths" test -f "$work/docs/future-page-1280.png" -a -f "$work/docs/future-page-360.png"
fi
for page in entry-page result-page future-page-1280 future-page-360; do
  check "the README shows docs/$page.png" grep -qF "docs/$page.png" README.md
  check "docs/$page.png is committed" git ls-files --error-unmatch "docs/$page.png"
done

documented "bash scripts/test.sh"
echo "$FAILURES failed"
exit $((FAILURES > 0))

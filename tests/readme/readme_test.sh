#!/usr/bin/env bash
# Runs the commands that the README and the developer's page (docs/DEVELOPING.md)
# give, exactly as they give them, and checks what each promises. Each command
# is a promise on its own, so each order runs in a fresh copy of the sources,
# as a new user meets them: the run command then the install line; the run
# command then the package command; the package command alone; the Windows
# build alone; the page's command alone; and a failed command followed by all
# the others in the same folder. The test command itself is the one running
# this. Run from scripts/test.sh.
set -uo pipefail
cd "$(dirname "$0")/../.."
source tests/x11/lib.sh
source tests/e2e/lib.sh
work=$(mktemp -d)
# The fresh copies compile the same files in folders of the same depth:
# paths taken relative to $work, their objects come from the compiler's
# cache after the first copy (when the test command set ccache as CMake's
# launcher). The objects hold no folder: the build maps it away.
export CCACHE_BASEDIR=$work CCACHE_NOHASHDIR=1
start_x
trap 'stop_x; rm -rf "$work"' EXIT
pages=(README.md docs/DEVELOPING.md)
id=com.quillora.Quillora
caption_face=QuilloraSansMonoCJKSC-Regular.otf  # cut at build time from Debian's Noto face
version=$(sed -n 's/^project(Quillora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# The Debian packages carry the release they are built for (packaging/CMakeLists.txt).
deb_version=$version+deb$(. /etc/os-release && echo "$VERSION_ID")u1

documented() {  # documented COMMAND: the README or the developer's page shows it verbatim
  check "the pages give '$1'" grep -qF -- "$1" "${pages[@]}"
}

fresh_copy() {  # fresh_copy NAME: the sources as committed or added, in $work/NAME
  mkdir -p "$work/$1"
  git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - 2>/dev/null | tar -xf - -C "$work/$1"
}

# A program that maps its window and ends with exit code 0 on Esc (within
# window_timeout seconds, 120 unless set: a first run builds it).
check_window_then_esc() {  # check_window_then_esc WHAT COMMAND...
  local what=$1 pid win start=$SECONDS
  shift
  "$@" >"$work/out.txt" 2>&1 &
  pid=$!
  win=$(wait_for_window '^Quillora$' "${window_timeout:-120}")
  check "$what: the window maps" test -n "$win"
  echo "    $what: the window after $((SECONDS - start)) s"
  [[ -n $win ]] || tail -n 20 "$work/out.txt"
  cat "/proc/$pid/maps" >"$work/maps.txt" 2>/dev/null  # the files it has open, its fonts among them
  poll 10 window_focused "$win"
  escape_ends_program "$pid" "$what: Esc ends it"
}

# Runs a README command in folder DIR, its output in $work/NAME.txt; prints
# the output's end when it fails.
in_folder() {  # in_folder DIR NAME COMMAND...
  local dir=$1 name=$2 code
  shift 2
  (cd "$dir" && "$@") >"$work/$name.txt" 2>&1
  code=$?
  ((code == 0)) || tail -n 20 "$work/$name.txt"
  return $code
}

# --- What each command promises, checked in a given folder.

run_command() {  # run_command DIR TAG [cold]: opens the window (its first run builds it)
  cd "$1"
  # cold: as a new user runs it, with no compiler cache (the test command
  # sets one for every other build); the seconds it took are printed.
  local launchers=()
  [[ ${3:-} == cold ]] && launchers=(env -u CMAKE_C_COMPILER_LAUNCHER -u CMAKE_CXX_COMPILER_LAUNCHER)
  window_timeout=900 check_window_then_esc "$2: run command" "${launchers[@]}" bash scripts/run.sh
  cd - >/dev/null
}

install_line() {  # install_line DIR TAG PREFIX
  local dir=$1 tag=$2 prefix=$3 f
  check "$tag: the install line works" in_folder "$dir" "$tag-install" cmake --install build --prefix "$prefix"
  for f in bin/quillora share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/man/man1/quillora.1.gz \
           share/doc/quillora/copyright lib/*/quillora/a11y-status.so lib/*/quillora/a11y-atk.so; do
    check "$tag: installed $f" test -f "$(echo "$prefix/"$f)"
  done
  # The web page's server is for the site that runs it: its package brings it,
  # a plain install of the desktop program does not; nor lintian's overrides,
  # which are the package's.
  for f in bin/quillora-future lib/systemd/system/quillora-future@.service \
           share/doc/quillora-future/examples/nginx-quillora-future.conf share/lintian; do
    check "$tag: the plain install leaves out $f" test ! -e "$prefix/$f"
  done
}

package_command() {  # package_command DIR TAG: both packages, and nothing but what they hold built
  local dir=$1 tag=$2
  check "$tag: the package command works" in_folder "$dir" "$tag-package" bash scripts/package.sh
  check "$tag: the desktop package is built" test -f "$dir/dist/quillora_${deb_version}_amd64.deb"
  check "$tag: the web page's package is built" test -f "$dir/dist/quillora-future_${deb_version}_amd64.deb"
  check "$tag: it suggests the desktop package alone" \
    grep -qxF "Install the desktop program with: sudo apt install ./dist/quillora_${deb_version}_amd64.deb" "$work/$tag-package.txt"
  check "$tag: ... and the server's for the site only" \
    grep -q "^Only for the site .*sudo apt install ./dist/quillora-future_${deb_version}_amd64.deb$" "$work/$tag-package.txt"
}

built_nothing_else() {  # built_nothing_else DIR TAG: no Windows program, no tests, no benchmarks
  local dir=$1 tag=$2
  check "$tag: the Windows program is not built" test ! -e "$dir/build/windows-deps" -a ! -e "$dir/build/windows/app"
  check "$tag: the tests are not built" test ! -e "$dir/build/tests/text_test"
  check "$tag: the benchmarks are not built" test ! -e "$dir/build/bench/bench_datetime"
}

windows_build() {  # windows_build DIR TAG: the zip, with the .exe this build made
  local dir=$1 tag=$2 zip=$1/dist/quillora-$version-win64.zip
  check "$tag: the Windows build works" in_folder "$dir" "$tag-windows" bash scripts/build-windows.sh
  check "$tag: the Windows zip is built" test -f "$zip"
  [[ -f $zip ]] || return
  cmake -E tar tf "$zip" >"$work/zip.txt"
  check "$tag: the zip holds quillora.exe" grep -qx "quillora-$version-win64/quillora.exe" "$work/zip.txt"
  check "$tag: the zip holds README.txt" grep -qx "quillora-$version-win64/README.txt" "$work/zip.txt"
  rm -rf "$work/unzipped" && mkdir "$work/unzipped"
  (cd "$work/unzipped" && cmake -E tar xf "$zip")
  check "$tag: its README names the version" grep -q "$version" "$work/unzipped/quillora-$version-win64/README.txt"
  check "$tag: its exe is the one the build made" \
    cmp -s "$work/unzipped/quillora-$version-win64/quillora.exe" "$dir/build/windows/app/quillora.exe"
}

# The web page served locally: the command prints the address, the page
# answers there, and the command stops on SIGTERM.
page_command() {  # page_command DIR TAG
  local dir=$1 tag=$2 port pid address
  port=$(free_port)
  (cd "$dir" && exec bash scripts/run-future.sh "$port") >"$work/$tag-future.txt" 2>&1 &
  pid=$!
  wait_for_line 900 "$work/$tag-future.txt" 'date_time=' "$pid"
  address=$(grep -o "http://127.0.0.1:$port/quillora/future.php?date_time=[0-9]*" "$work/$tag-future.txt" | head -n 1)
  check "$tag: the page's command prints the page's address" test -n "$address"
  [[ -n $address ]] || tail -n 20 "$work/$tag-future.txt"
  check "$tag: the page answers there" eq "$(curl -sS -o "$work/future.html" -w '%{http_code}' "$address")" 200
  check "$tag: ... with the birth date read back" grep -q '1986年1月21日 星期二' "$work/future.html"
  kill "$pid"
  wait "$pid"
  check "$tag: the page's command stops with exit code 0" eq "$?" 0
  check "$tag: ... and its server with it" test -z "$(curl -s "$address" 2>/dev/null)"
}

for command in "bash scripts/run.sh" "cmake --install build --prefix" "bash scripts/package.sh" \
               "sudo apt install ./dist/quillora_${deb_version}_amd64.deb" "sudo apt remove quillora" \
               "sudo apt install ./dist/quillora-future_${deb_version}_amd64.deb" "cmake --install build --component future" \
               "bash scripts/build-windows.sh" "bash scripts/run-future.sh" "bash scripts/update-screenshots.sh" \
               "bash scripts/test.sh" "bash scripts/test.sh quick"; do
  documented "$command"
done
check "the README gives the run command in its table" grep -qE '^\|.*(start|启动).*`bash scripts/run.sh`' README.md
check "the README gives the test command in its table" grep -qE '^\|.*`bash scripts/test.sh`' README.md

# --- The run command, then the install line.
fresh_copy run-install
dir=$work/run-install
run_command "$dir" "run, install" cold
# The first run does not wait the half minute the caption face takes to cut;
# the install line below then installs a build without it.
check "run, install: the first run leaves the caption face uncut" test ! -e "$dir/build/share/quillora/fonts/$caption_face"
(cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY bash scripts/run.sh) >"$work/run.txt" 2>&1
code=$?
check "run command without a display fails" test "$code" -ne 0
check "... and says why" grep -q "DISPLAY is not set" "$work/run.txt"
install_line "$dir" "run, install" "$work/prefix"
for size in 16 24 32 48 64 72 96 128 256; do
  check "icon ${size}x${size}" eq "$(identify -format '%wx%h' "$work/prefix/share/icons/hicolor/${size}x${size}/apps/$id.png")" "${size}x${size}"
done
check "desktop-file-validate accepts the desktop entry" desktop-file-validate "$work/prefix/share/applications/$id.desktop"
appstream_ok() { appstreamcli validate --no-net "$1" >"$work/appstream.txt" 2>&1 || { cat "$work/appstream.txt"; return 1; }; }
check "appstreamcli accepts the metainfo" appstream_ok "$work/prefix/share/metainfo/$id.metainfo.xml"
check "the installed program prints its version" grep -q '^Quillora ' <("$work/prefix/bin/quillora" --version)
rm -rf "$dir"

# --- The run command, then the package command; the packages looked at closely.
fresh_copy run-package
dir=$work/run-package
run_command "$dir" "run, package"
package_command "$dir" "run, package"
built_nothing_else "$dir" "run, package"
deb=$dir/dist/quillora_${deb_version}_amd64.deb
fdeb=$dir/dist/quillora-future_${deb_version}_amd64.deb
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents.txt"
for f in ./usr/bin/quillora ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
         ./usr/share/icons/hicolor/48x48/apps/$id.png ./usr/share/man/man1/quillora.1.gz \
         ./usr/share/doc/quillora/copyright ./usr/lib/x86_64-linux-gnu/quillora/a11y-atk.so \
         ./usr/lib/x86_64-linux-gnu/quillora/a11y-status.so ./usr/share/quillora/fonts/$caption_face \
         ./usr/share/lintian/overrides/quillora; do
  check "the package holds $f" grep -qxF "$f" "$work/contents.txt"
done
depends=$(dpkg-deb -f "$deb" Depends)
# Debian 13 names the libraries whose ABI changed with 64-bit time "...t64".
for dep in fonts-noto-cjk xdg-utils "libfltk1\.[34]" "libpng16-16(t64)?" libc6 "libatk-bridge2\.0-0(t64)?"; do
  check "Depends names $dep" grep -qE "(^|[ ,])$dep([ ,]|$)" <<<"$depends"
done
# A Wayland title bar (FLTK 1.4, Debian 13) needs a libdecor plugin; FLTK 1.3 has no libdecor.
plugin='(^|, )libdecor-0-plugin-1-cairo \| libdecor-0-plugin-1-gtk(,|$)'
if grep -qE '(^|[ ,])libfltk1\.4' <<<"$depends"; then
  check "Depends names a libdecor plugin (FLTK 1.4)" grep -qE "$plugin" <<<"$depends"
else
  check "Depends names no libdecor plugin (FLTK 1.3)" bash -c '! grep -q libdecor <<<"$1"' _ "$depends"
fi
lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1
check "lintian finds no error" eq "$?" 0
grep '^E:' "$work/lintian.txt"
dpkg-deb -x "$deb" "$work/extracted"
check_window_then_esc "the packaged program" "$work/extracted/usr/bin/quillora"

# Installing it for real needs root and a machine where it is not installed yet.
if [[ $(id -u) -eq 0 ]] && [[ $(dpkg-query -W -f='${Status}' quillora 2>/dev/null) != 'install ok installed' ]]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.txt" 2>&1
  check "apt installs the package" eq "$?" 0
  check "the menu entry is in place" test -f /usr/share/applications/$id.desktop
  # The cut caption face is the program's own: no other program is offered it.
  check "fc-list shows no Quillora family" eq "$(fc-list : family | grep -ci quillora)" 0
  check_window_then_esc "the installed program" quillora
  check "... drawn in its cut caption face" grep -qF "/usr/share/quillora/fonts/$caption_face" "$work/maps.txt"
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq quillora >>"$work/apt.txt" 2>&1
  check "apt removes it again" test ! -e /usr/bin/quillora
else
  echo "skipped - installing with apt (needs root, and quillora not already installed)"
fi

dpkg-deb -c "$fdeb" | awk '{print $6}' >"$work/future-contents.txt"
for f in ./usr/bin/quillora-future ./usr/lib/systemd/system/quillora-future@.service \
         ./usr/share/doc/quillora-future/examples/nginx-quillora-future.conf ./usr/share/doc/quillora-future/copyright \
         ./usr/share/man/man8/quillora-future.8.gz; do
  check "quillora-future holds $f" grep -qxF "$f" "$work/future-contents.txt"
done
# Without a package: the server's own component, from the build the package came from.
check "the server's component installs" \
  in_folder "$dir" install-future cmake --install build --component future --prefix "$work/prefix-future"
for f in bin/quillora-future lib/systemd/system/quillora-future@.service \
         share/doc/quillora-future/examples/nginx-quillora-future.conf; do
  check "the component installs $f" test -f "$work/prefix-future/$f"
done
check "... and nothing of the desktop program" test ! -e "$work/prefix-future/bin/quillora"
depends=$(dpkg-deb -f "$fdeb" Depends)
# The ICU the package was built with (libicu72 on Debian 12, libicu76 on 13): libicu-dev's.
icu=$(dpkg-query -W -f='${Depends}' libicu-dev 2>/dev/null | grep -oE '\blibicu[0-9]+\b' | head -n 1)
for dep in "${icu:-libicu[0-9]+}" libc6; do
  check "quillora-future Depends names $dep" grep -qE "(^|[ ,])$dep([ ,]|$)" <<<"$depends"
done
lintian --fail-on error "$fdeb" >"$work/lintian-future.txt" 2>&1
check "lintian finds no error in quillora-future" eq "$?" 0
grep '^E:' "$work/lintian-future.txt"
if [[ $(id -u) -eq 0 ]] && [[ $(dpkg-query -W -f='${Status}' quillora-future 2>/dev/null) != 'install ok installed' ]]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$fdeb" >"$work/apt-future.txt" 2>&1
  check "apt installs quillora-future" eq "$?" 0
  check "the installed server prints its version" grep -q '^quillora-future ' <(quillora-future --version)
  systemd-analyze verify quillora-future@8080.service quillora-future@8080.socket >"$work/verify.txt" 2>&1
  check "systemd-analyze verify accepts the installed unit" eq "$?$(cat "$work/verify.txt")" 0
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq quillora-future >>"$work/apt-future.txt" 2>&1
  check "apt removes quillora-future again" test ! -e /usr/bin/quillora-future
else
  echo "skipped - installing quillora-future with apt (needs root, and it not already installed)"
fi
dpkg-deb -c "$deb" | awk '{print $6}' | sort >"$work/run-package-contents.txt"
rm -rf "$dir"

# --- The package command alone: the same packages.
fresh_copy package
dir=$work/package
package_command "$dir" "package alone"
built_nothing_else "$dir" "package alone"
check "package alone: the desktop package holds the same files" \
  cmp -s "$work/run-package-contents.txt" <(dpkg-deb -c "$dir/dist/quillora_${deb_version}_amd64.deb" | awk '{print $6}' | sort)
rm -rf "$dir"

# --- The Windows build alone: only the Windows program is built.
fresh_copy windows
dir=$work/windows
windows_build "$dir" "Windows alone"
check "Windows alone: the Linux program is not built" test ! -e "$dir/build/app/quillora"
rm -rf "$dir"

# --- The page's command alone.
fresh_copy page
page_command "$work/page" "page alone"
rm -rf "$work/page"

# --- A failed command, then all the others in the same folder: none may leave
# it in a state that only deleting build/ mends. The Windows build fails first,
# on a machine whose apt sources hold no Debian archive; then the package
# command is interrupted, as Ctrl+C would, halfway through its build.
fresh_copy failed
dir=$work/failed
mkdir -p "$work/no-debian/parts"
echo 'deb [signed-by=/etc/apt/keyrings/vendor.gpg] https://repo.vendor.example/debian bookworm main' \
  >"$work/no-debian/sources.list"
printf 'Dir::Etc::sourcelist "%s";\nDir::Etc::sourceparts "%s";\n' "$work/no-debian/sources.list" "$work/no-debian/parts" \
  >"$work/no-debian/apt.conf"
(cd "$dir" && APT_CONFIG=$work/no-debian/apt.conf bash scripts/build-windows.sh) >"$work/failed-windows.txt" 2>&1
code=$?
check "after a failure: the Windows build fails without a Debian archive" test "$code" -ne 0
check "... and says what is missing" grep -q "no Debian package archive" "$work/failed-windows.txt"
(cd "$dir" && timeout -s INT 30 bash scripts/package.sh) >"$work/interrupted.txt" 2>&1
echo "# the interrupted package command ended with $?"
run_command "$dir" "after a failure"
install_line "$dir" "after a failure" "$work/prefix-after"
package_command "$dir" "after a failure"
# A DESTDIR left in the environment is an install's, never the build's.
DESTDIR=$work/staging windows_build "$dir" "after a failure"
check "after a failure: nothing of the build lands in a DESTDIR of the environment" test ! -e "$work/staging"
page_command "$dir" "after a failure"
rm -rf "$dir"

# --- In the test command's own build folder.
# The driver example, taken from the developer's page's code block.
example=$(awk '/^```/ { if (inside && block ~ /quillora-headless --now/) printf "%s", block; block = ""; inside = !inside; next }
               inside { block = block $0 "\n" }' docs/DEVELOPING.md)
check "the driver example is found" test -n "$example"
check "the driver example reports an age" grep -q '岁了' <(bash -c "$example" 2>&1)

# The README's screenshots come from the X-server test's.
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

echo "$FAILURES failed"
exit $((FAILURES > 0))

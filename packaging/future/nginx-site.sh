#!/usr/bin/env bash
# Writes the nginx site for a given nginx: the file in this folder says HTTP/2
# as `listen ... ssl http2`, the only form nginx before 1.25.1 knows (Debian
# 12's 1.22); from 1.25.1 on (Debian 13's 1.26) that form draws a warning in
# `nginx -t` and each server says `http2 on;` instead.
# Usage: nginx-site.sh [listen|directive] <SITE >OUT
#   Without an argument: the form of the nginx on PATH.
set -euo pipefail
form=${1:-}
if [[ -z $form ]]; then
  version=$(nginx -v 2>&1 | sed -n 's|.*nginx/\([0-9.]*\).*|\1|p')
  [[ -n $version ]] || { echo "nginx-site.sh: no nginx here to ask its version" >&2; exit 1; }
  # sort -V puts the older first: 1.25.1 first means this one is as new or newer.
  if [[ $(printf '%s\n' 1.25.1 "$version" | sort -V | head -n 1) == 1.25.1 ]]; then form=directive; else form=listen; fi
fi
case $form in
  listen) cat ;;
  # The IPv4 line of each server takes the directive, the IPv6 one only loses the word.
  directive) sed -E -e 's/^( *)listen ([0-9]+ ssl) http2(.*);$/\1listen \2\3;\n\1http2 on;/' \
                    -e 's/^( *)listen (\[::\]:[0-9]+ ssl) http2(.*);$/\1listen \2\3;/' ;;
  *) echo "usage: nginx-site.sh [listen|directive] <SITE >OUT" >&2; exit 2 ;;
esac

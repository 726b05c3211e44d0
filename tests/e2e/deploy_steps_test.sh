#!/usr/bin/env bash
# The README's deployment steps, run as written in a scratch root: the lines
# of its block are executed unchanged except that /etc, /var and /usr lie
# under the scratch root. The commands that need a real machine stand in:
# apt installs the server's component there and a copy of Debian's nginx
# configuration with its default site, and starts nginx as the package does;
# systemctl enables the units offline (systemctl --root) and starts the
# instances, or reloads nginx; nginx -t checks the scratch configuration;
# certbot checks that port 80 serves its challenge from the webroot, then
# lays out a throwaway certificate as it lays out an issued one
# (live/HOST/ links into archive/HOST/) and keeps the deploy hook.
# nginx itself runs unprivileged on free ports, from a copy of the enabled
# sites with only ports and the scratch root's paths replaced.
# Then: the page over HTTPS with the issued certificate; a renewal runs the
# hook and nginx serves the renewed one; other hosts and port 80 behave.
# Usage: deploy_steps_test.sh BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/tests/lib.sh"
source "$here/lib.sh"
for tool in nginx curl openssl systemctl; do
  command -v $tool >/dev/null || skip "$tool is not installed (scripts/deps.sh web)"
done
[[ -f /etc/nginx/sites-available/default ]] || skip "Debian's nginx configuration is not installed (scripts/deps.sh web)"
build=$(realpath "$1")
R=$(mktemp -d)
chmod 755 "$R"  # nginx's workers read the webroot
# The steps run in a subshell: what they start is known by the files it leaves.
cleanup() {
  [[ -s $R/run/nginx.pid ]] && kill "$(cat "$R/run/nginx.pid")" 2>/dev/null
  [[ -s $R/instances.pids ]] && xargs kill <"$R/instances.pids" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$R"
}
trap cleanup EXIT

# The block of the deployment steps, wherever the documentation keeps it.
steps=""
for doc in README.md docs/DEPLOYING.md; do
  [[ -f $root/$doc ]] || continue
  steps=$(awk '/^```sh$/ { inside = 1; block = ""; next }
               /^```$/ { if (inside && block ~ /certbot certonly/) { printf "%s", block; exit } inside = 0; next }
               inside { block = block $0 "\n" }' "$root/$doc")
  [[ -n $steps ]] && break
done
check "the documentation gives the deployment steps" test -n "$steps"
script=$(sed -E "s#(^|[ \"=])/(etc|var|usr)/#\\1$R/\\2/#g" <<<"$steps")

p80=$(free_port) p443=$(free_port)
declare -A instance_port=([8080]=$(free_port) [8081]=$(free_port))
: >"$R/failures"
fail() { echo "$*" | tee -a "$R/failures" >&2; return 1; }

# The enabled sites as the test's nginx reads them, and its main file.
mirror() {
  local conf=$R/run/nginx site
  mkdir -p "$conf/sites" "$conf/tmp"
  rm -f "$conf"/sites/*
  for site in "$R"/etc/nginx/sites-enabled/*; do
    [[ -e $site ]] || continue
    sed -E -e '/listen \[::\]/d' -e "s/listen 80\\b/listen 127.0.0.1:$p80/" -e "s/listen 443\\b/listen 127.0.0.1:$p443/" \
        -e "s/127\\.0\\.0\\.1:8080\\b/127.0.0.1:${instance_port[8080]}/" \
        -e "s/127\\.0\\.0\\.1:8081\\b/127.0.0.1:${instance_port[8081]}/" \
        -e "s#(^|[ \"])/(etc|var)/#\\1$R/\\2/#g" "$site" >"$conf/sites/$(basename "$site")"
  done
  cat >"$conf/nginx.conf" <<CONF
daemon off;
worker_processes 1;
pid $R/run/nginx.pid;
error_log $R/var/log/nginx/error.log;
events { worker_connections 256; }
http {
    include $R/etc/nginx/mime.types;
    default_type application/octet-stream;
    access_log $R/var/log/nginx/access.log;
    client_body_temp_path $conf/tmp/body;
    proxy_temp_path $conf/tmp/proxy;
    fastcgi_temp_path $conf/tmp/fastcgi;
    uwsgi_temp_path $conf/tmp/uwsgi;
    scgi_temp_path $conf/tmp/scgi;
    include $conf/sites/*;
}
CONF
}
nginx_test() { mirror && command nginx -t -q -c "$R/run/nginx/nginx.conf" -p "$R/run/nginx"; }

sudo() { "$@"; }
apt() {
  local package
  [[ $1 == install ]] || fail "apt: unexpected $*"
  for package in "${@:2}"; do
    case $package in
      ./dist/quillora-future_*_amd64.deb)
        cmake --install "$build" --component future --prefix "$R/usr" >"$R/install.txt" 2>&1 || fail "apt: the component did not install" ;;
      nginx)  # Debian's configuration with its default site, started
        mkdir -p "$R/etc/nginx" "$R/var/log/nginx" "$R/var/www/html" "$R/etc/systemd/system"
        cp -a /etc/nginx/. "$R/etc/nginx/"
        rm -f "$R"/etc/nginx/sites-enabled/*
        ln -s ../sites-available/default "$R/etc/nginx/sites-enabled/default"
        nginx_test || fail "apt: Debian's own nginx configuration does not pass nginx -t here"
        command nginx -c "$R/run/nginx/nginx.conf" -p "$R/run/nginx" >"$R/nginx.out" 2>&1 &
        wait_for_port "$p80" 10 ;;
      certbot) ;;
      *) fail "apt: unexpected package $package" ;;
    esac
  done
}
nginx() { [[ $* == -t ]] || fail "nginx: unexpected $*"; nginx_test || fail "nginx -t failed"; }
systemctl() {
  local unit port
  echo "systemctl $*" >>"$R/systemctl.log"
  case "$*" in
    "reload nginx")
      nginx_test || fail "systemctl reload nginx: the configuration fails"
      kill -HUP "$(cat "$R/run/nginx.pid")"
      sleep 1 ;;
    "enable --now "*)
      for unit in "${@:3}"; do
        command systemctl --root="$R" enable "$unit" >>"$R/systemctl.log" 2>&1 || fail "systemctl: cannot enable $unit"
        port=${unit#*@}
        port=${port%.*}
        start_server "$R/usr/bin/quillora-future" "${instance_port[$port]}" "$R/instance-$port.log" || fail "$unit did not start"
        echo "$SERVER_PID" >>"$R/instances.pids"
      done ;;
    *) fail "systemctl: unexpected $*" ;;
  esac
}
# issue N: the Nth certificate for HOST, laid out as certbot lays it out.
issue() {
  local archive=$R/etc/letsencrypt/archive/$host live=$R/etc/letsencrypt/live/$host
  mkdir -p "$archive" "$live"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "/CN=$host/O=issued $1" \
    -addext "subjectAltName=DNS:$host" -keyout "$archive/privkey$1.pem" -out "$archive/fullchain$1.pem" 2>/dev/null
  ln -sfn "../../archive/$host/fullchain$1.pem" "$live/fullchain.pem"
  ln -sfn "../../archive/$host/privkey$1.pem" "$live/privkey.pem"
}
certbot() {
  local webroot="" hook="" token
  [[ $1 == certonly ]] || fail "certbot: unexpected $*"
  shift
  while (($#)); do
    case $1 in
      --webroot) ;;
      -w) webroot=$2; shift ;;
      -d) host=$2; shift ;;
      --deploy-hook) hook=$2; shift ;;
      *) fail "certbot: unexpected $1" ;;
    esac
    shift
  done
  # The certificate authority fetches the token over port 80.
  token=e2e-$RANDOM
  mkdir -p "$webroot/.well-known/acme-challenge"
  echo "$token.key" >"$webroot/.well-known/acme-challenge/$token"
  [[ $(curl -s --resolve "$host:$p80:127.0.0.1" "http://$host:$p80/.well-known/acme-challenge/$token") == "$token.key" ]] ||
    fail "certbot: port 80 does not serve the challenge from $webroot"
  rm "$webroot/.well-known/acme-challenge/$token"
  issue 1
  printf '%s\n' "$hook" >"$R/deploy-hook"
}

(set -e; eval "$script") >"$R/steps.txt" 2>&1
check "the steps run as written" eq "$?" 0
check "... and every command in them succeeded" eq "$(cat "$R/failures")" ""
host=$(sed -n 's/^HOST=//p' <<<"$steps")
check "Debian's default site is no longer enabled" test ! -e "$R/etc/nginx/sites-enabled/default"
check "the instances' units are enabled" \
  test -L "$R/etc/systemd/system/sockets.target.wants/quillora-future@8080.socket" -a \
       -L "$R/etc/systemd/system/sockets.target.wants/quillora-future@8081.socket"
check "the site's certificate paths link to certbot's" \
  eq "$(readlink "$R/etc/ssl/quillora-future/fullchain.pem")" "$R/etc/letsencrypt/live/$host/fullchain.pem"

to=(--resolve "$host:$p443:127.0.0.1" --resolve "$host:$p80:127.0.0.1")
served_certificate() {
  openssl s_client -connect "127.0.0.1:$p443" -servername "$host" </dev/null 2>/dev/null | openssl x509 -noout -subject
}
check "the page answers over HTTPS" \
  eq "$(curl -sk "${to[@]}" -o /dev/null -w '%{http_code}' "https://$host:$p443/quillora/future.php?date_time=19860121")" 200
check "... with the issued certificate" grep -q 'issued 1' <<<"$(served_certificate)"
check "port 80 redirects to HTTPS" \
  eq "$(curl -s "${to[@]}" -o /dev/null -w '%{http_code}' "http://$host:$p80/quillora/future.php?date_time=19860121")" 301
check "another host on port 80 gets no answer" \
  eq "$(curl -s -H 'Host: other.test' -o /dev/null -w '%{http_code}' "http://127.0.0.1:$p80/")" 000

# A renewal: certbot renews into live/ and runs the deploy hook it kept.
issue 2
(eval "$(cat "$R/deploy-hook")")
check "the renewal's hook reloaded nginx" eq "$(grep -c '^systemctl reload nginx$' "$R/systemctl.log")" 3
check "nginx serves the renewed certificate" grep -q 'issued 2' <<<"$(served_certificate)"
check "the failures file stayed empty" eq "$(cat "$R/failures")" ""
[[ $FAILURES -eq 0 ]] || sed 's/^/    /' "$R/steps.txt"
echo "$FAILURES failed"
exit $((FAILURES > 0))

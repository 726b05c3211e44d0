# Helpers for the web page's tests: free ports, the server, a test certificate
# and nginx from a private configuration built from the shipped site file.
# Usage: source lib.sh (after tests/lib.sh, for check and wait_for_line).

# Below the kernel's ephemeral range: a load test leaves tens of thousands of
# connections in TIME_WAIT on ports of that range, and a server cannot listen
# on one of those.
free_port() {  # a TCP port on 127.0.0.1 that nothing listens on now
  local port low=32768
  read -r low _ </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null
  ((low > 12000)) || low=32768
  while :; do
    port=$((10000 + RANDOM % (low - 10000)))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return 0; }
  done
}

# Open descriptors of process PID: one more for each connection it holds.
descriptors() { find "/proc/$1/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l; }  # descriptors PID

wait_for_port() {  # wait_for_port PORT [TIMEOUT_S]
  local _
  for _ in $(seq $((${2:-10} * 10))); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# Starts quillora-future on PORT and waits for its ready line; sets SERVER_PID.
# The log is emptied here, not by the background job's own redirection: that
# comes whenever the job runs, and an instance started again on the same port
# could have its predecessor's ready line read, then emptied under the check.
start_server() {  # start_server PROGRAM PORT LOG
  : >"$3"
  "$1" --listen "127.0.0.1:$2" >>"$3" 2>&1 &
  SERVER_PID=$!
  wait_for_line 10 "$3" "listening on http://127.0.0.1:$2/quillora/future.php" "$SERVER_PID"  # tests/lib.sh
}

# A self-signed certificate for HOST in DIR (cert.pem, key.pem); prints the
# base64 SHA-256 of its public key, as chromium's SPKI allow list wants it.
make_cert() {  # make_cert HOST DIR
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj "/CN=$1" -addext "subjectAltName=DNS:$1" -keyout "$2/key.pem" -out "$2/cert.pem" 2>/dev/null || return 1
  openssl x509 -in "$2/cert.pem" -pubkey -noout | openssl pkey -pubin -outform der |
    openssl dgst -sha256 -binary | base64
}

# nginx, unprivileged from DIR, in the foreground of a background job: the
# shipped site file with its ports, certificate, challenge folder, logs and
# host replaced by the test's own. With one upstream port the site's second
# instance is left out. Sets NGINX_PID.
start_nginx() {  # start_nginx SITE_FILE DIR HOST HTTPS_PORT HTTP_PORT UPSTREAM_PORT [SECOND_UPSTREAM_PORT]
  local site=$1 dir=$2 host=$3 second
  if [[ -n ${7:-} ]]; then second="s/server 127.0.0.1:8081 /server 127.0.0.1:$7 /"; else second='/server 127.0.0.1:8081 /d'; fi
  mkdir -p "$dir/tmp" "$dir/acme"
  # The site as the package writes it for this nginx (packaging/future/nginx-site.sh).
  bash "$(dirname "${BASH_SOURCE[0]}")/../../packaging/future/nginx-site.sh" <"$site" >"$dir/site.in" || return 1
  sed -e '/listen \[::\]/d' \
      -e "s/listen 80\b/listen 127.0.0.1:$5/" \
      -e "s/listen 443\b/listen 127.0.0.1:$4/" \
      -e "s/server 127.0.0.1:8080 /server 127.0.0.1:$6 /" -e "$second" \
      -e "s#/etc/ssl/quillora-future/fullchain.pem#$dir/cert.pem#" \
      -e "s#/etc/ssl/quillora-future/privkey.pem#$dir/key.pem#" \
      -e "s#/var/www/letsencrypt#$dir/acme#" \
      -e "s#/var/log/nginx/#$dir/#" \
      -e "s/server_name www.quillora.com;/server_name $host;/" "$dir/site.in" >"$dir/site.conf"
  # Every replacement must have taken: the shipped file's values are gone.
  if grep -qE ':808[01]|listen (80|443)\b|/etc/ssl|/var/' "$dir/site.conf"; then
    echo "    the site file no longer has the lines this test replaces" >&2
    return 1
  fi
  cat >"$dir/nginx.conf" <<CONF
daemon off;
worker_processes 1;
pid $dir/nginx.pid;
error_log $dir/nginx-error.log warn;
events { worker_connections 256; }
http {
    include /etc/nginx/mime.types;
    default_type application/octet-stream;
    access_log $dir/access-other.log;
    client_body_temp_path $dir/tmp/body;
    proxy_temp_path $dir/tmp/proxy;
    fastcgi_temp_path $dir/tmp/fastcgi;
    uwsgi_temp_path $dir/tmp/uwsgi;
    scgi_temp_path $dir/tmp/scgi;
    include $dir/site.conf;
}
CONF
  nginx -t -c "$dir/nginx.conf" -p "$dir" >"$dir/nginx-t.log" 2>&1 || { cat "$dir/nginx-t.log" >&2; return 1; }
  # A warning is a fault too: each release's nginx takes its own form quietly.
  if grep -q '\[warn\]' "$dir/nginx-t.log"; then cat "$dir/nginx-t.log" >&2; return 1; fi
  nginx -c "$dir/nginx.conf" -p "$dir" >"$dir/nginx.out" 2>&1 &
  NGINX_PID=$!
  wait_for_port "$4" 10
}

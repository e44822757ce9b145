#!/usr/bin/env bash
# Starts, on loopback only, the servers the tests talk to:
#   - the Debian Firebird 3 server on 127.0.0.1:3050, SYSDBA password = $VELMOR_FB_PASSWORD
#   - a MariaDB server on 127.0.0.1:3306 with a test user and schema.
# Safe to run again: a running server is left running (its settings are checked again).
# Needs root and the packages of tools/packages.txt (setup.sh installs them).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/test-env.sh"

fbconf=/etc/firebird/3.0/firebird.conf
secdb=/var/lib/firebird/3.0/system/security3.fdb

fb_running() { pidof fbguard >/dev/null 2>&1; }
fb_password_ok() {
    fbsvcmgr "$VELMOR_FB_HOST/$VELMOR_FB_PORT:service_mgr" -user "$VELMOR_FB_USER" \
        -password "$VELMOR_FB_PASSWORD" -info_server_version >/dev/null 2>&1
}

start_firebird() {
    if fb_running && fb_password_ok; then
        echo "Firebird server already running on $VELMOR_FB_HOST:$VELMOR_FB_PORT"
        return
    fi
    if fb_running; then
        /etc/init.d/firebird3.0 stop >/dev/null 2>&1 || true
        pkill -x fbguard 2>/dev/null || true
        pkill -x firebird 2>/dev/null || true
        sleep 1
    fi
    # Loopback only, on the standard port.
    sed -i -E 's/^#?\s*RemoteBindAddress\s*=.*/RemoteBindAddress = 127.0.0.1/' "$fbconf"
    sed -i -E 's/^#?\s*RemoteServicePort\s*=.*/RemoteServicePort = 3050/' "$fbconf"
    # The security database is locked while the server runs, so the password is set now, through
    # the embedded engine, as the server's own user (lock files stay owned by it).
    printf "create or alter user %s password '%s';\ncommit;\n" "$VELMOR_FB_USER" "$VELMOR_FB_PASSWORD" |
        runuser -u firebird -- isql-fb -q -user "$VELMOR_FB_USER" "$secdb"
    mkdir -p /var/run/firebird/3.0 && chown firebird:firebird /var/run/firebird/3.0
    runuser -u firebird -- /usr/sbin/fbguard -daemon -forever -pidfile /var/run/firebird/3.0/firebird.pid
    for _ in $(seq 1 30); do
        fb_password_ok && { echo "Firebird server started on $VELMOR_FB_HOST:$VELMOR_FB_PORT"; return; }
        sleep 1
    done
    echo "Firebird server did not answer on $VELMOR_FB_HOST:$VELMOR_FB_PORT" >&2
    exit 1
}

start_mariadb() {
    cnf=/etc/mysql/mariadb.conf.d/99-velmor-loopback.cnf
    if [ ! -f "$cnf" ]; then
        printf '[mysqld]\nbind-address = 127.0.0.1\nport = %s\n' "$VELMOR_MYSQL_PORT" > "$cnf"
    fi
    if ! mysqladmin ping >/dev/null 2>&1; then
        /etc/init.d/mariadb start >/dev/null 2>&1 || service mariadb start
        for _ in $(seq 1 30); do
            mysqladmin ping >/dev/null 2>&1 && break
            sleep 1
        done
    fi
    mysqladmin ping >/dev/null 2>&1 || { echo "MariaDB did not start" >&2; exit 1; }
    mysql -u root <<SQL
CREATE DATABASE IF NOT EXISTS \`$VELMOR_MYSQL_DB\` CHARACTER SET utf8mb4;
CREATE USER IF NOT EXISTS '$VELMOR_MYSQL_USER'@'localhost' IDENTIFIED BY '$VELMOR_MYSQL_PASSWORD';
CREATE USER IF NOT EXISTS '$VELMOR_MYSQL_USER'@'127.0.0.1' IDENTIFIED BY '$VELMOR_MYSQL_PASSWORD';
ALTER USER '$VELMOR_MYSQL_USER'@'localhost' IDENTIFIED BY '$VELMOR_MYSQL_PASSWORD';
ALTER USER '$VELMOR_MYSQL_USER'@'127.0.0.1' IDENTIFIED BY '$VELMOR_MYSQL_PASSWORD';
GRANT ALL PRIVILEGES ON *.* TO '$VELMOR_MYSQL_USER'@'localhost';
GRANT ALL PRIVILEGES ON *.* TO '$VELMOR_MYSQL_USER'@'127.0.0.1';
FLUSH PRIVILEGES;
SQL
    echo "MariaDB running on $VELMOR_MYSQL_HOST:$VELMOR_MYSQL_PORT"
}

start_firebird
start_mariadb

# Where the tests find the loopback servers that tools/test-servers.sh starts.
# Sourced by tools/test-servers.sh and by setup.sh; every value can be overridden from the environment.
: "${VELMOR_FB_HOST:=127.0.0.1}"
: "${VELMOR_FB_PORT:=3050}"
: "${VELMOR_FB_USER:=SYSDBA}"
# The program's configured default (ib_default_password); the test server's SYSDBA gets the same.
: "${VELMOR_FB_PASSWORD:=plumcider}"
: "${VELMOR_MYSQL_HOST:=127.0.0.1}"
: "${VELMOR_MYSQL_PORT:=3306}"
: "${VELMOR_MYSQL_USER:=velmor_test}"
: "${VELMOR_MYSQL_PASSWORD:=velmor_test_pw}"
: "${VELMOR_MYSQL_DB:=velmor_test}"
export VELMOR_FB_HOST VELMOR_FB_PORT VELMOR_FB_USER VELMOR_FB_PASSWORD
export VELMOR_MYSQL_HOST VELMOR_MYSQL_PORT VELMOR_MYSQL_USER VELMOR_MYSQL_PASSWORD VELMOR_MYSQL_DB

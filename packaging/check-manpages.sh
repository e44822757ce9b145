#!/usr/bin/env bash
# The man pages may not drift from the programs: every command, option, exit code and VELMOR_*
# environment variable that `velmor-cli --help` (and each `velmor-cli COMMAND --help`) or
# `velmor --help` names must be in the man page, and every command and option the man page
# describes must still exist. A new option therefore fails this check until the man page has it:
# add it to packaging/man/*.1 in bold (\fB\-\-name\fR or .B \-\-name) where its command is described.
#
# usage: check-manpages.sh VELMOR_CLI VELMOR MAN_DIR
set -euo pipefail
cli=$1 gui=$2 mandir=$3
failures=0
fail() { echo "$*" >&2; failures=$((failures + 1)); }

# The man page's troff source with the escapes taken out of option names. (Searched as a
# variable: a grep -q that stops early would fail the pipeline under pipefail.)
plain_source() { sed -e 's/\\-/-/g; s/\\f[BIRP]//g; s/\\e/\\/g' "$1"; }
described() { grep -qE -- "(^|[^a-z-])$2([^a-z0-9-]|$)" <<<"$1"; }
# Options a man page marks in bold: .B/.BR/.BI lines and \fB...\fR runs.
bold_options() {
    sed -n -e 's/\\-/-/g' -e '/^\.\(B\|BR\|BI\|IR\|RB\|SS\)\b/p' -e '/\\fB/p' "$1" |
        grep -oE '(^|[ "[|(]|\\fB)--?[a-z][a-z0-9-]*' | grep -oE -- '--?[a-z][a-z0-9-]*' | sort -u
}
options_in() { grep -oE -- '(^|[][ ,|(])--?[a-z][a-z0-9-]*' | grep -oE -- '--?[a-z][a-z0-9-]*' | sort -u; }
# The lines of one section (.SH NAME up to the next .SH) of a man page.
section() { awk -v want="$2" '/^\.SH /{on = ($0 ~ "^\\.SH \"?" want)} on' "$1"; }

# ---- velmor-cli --------------------------------------------------------------------------------
page=$mandir/velmor-cli.1
help=$("$cli" --help)
cli_text=$(plain_source "$page")
commands=$(printf '%s\n' "$help" | awk '/^commands:/{on=1; next} on && /^$/{exit} on {print $1}')
[ -n "$commands" ] || fail "velmor-cli --help lists no commands (its layout changed: update $0)"

all_help=$help
for c in $commands; do
    all_help+=$'\n'$("$cli" "$c" --help)
    grep -qE "^\.SS \"?$c( |\"|$)" <<<"$(section "$page" COMMANDS)" ||
        fail "velmor-cli.1: the command '$c' has no '.SS $c ...' entry under COMMANDS"
done
help_options=$(printf '%s\n' "$all_help" | options_in)
for o in $help_options; do
    described "$cli_text" "$o" ||
        fail "velmor-cli.1: the option $o of --help is not described"
done
for o in $(bold_options "$page"); do
    grep -qxF -- "$o" <<<"$help_options" ||
        fail "velmor-cli.1: describes the option $o, which no --help names"
done
for c in $(section "$page" COMMANDS | sed -n 's/^\.SS "\?\([a-z][a-z-]*\).*/\1/p'); do
    grep -qxF "$c" <<<"$commands" || fail "velmor-cli.1: describes the command '$c', which --help does not list"
done

# Exit codes: the digits of the help's exit-code text, each an item of EXIT STATUS.
codes=$(printf '%s\n' "$help" | awk '/^exit codes:/{on=1} on && /^$/{exit} on' | grep -oE '(^|[ :,])[0-9]+ ' | tr -dc '0-9\n' | sort -u)
[ -n "$codes" ] || fail "velmor-cli --help names no exit codes (its layout changed: update $0)"
for n in $codes; do
    grep -qxE "\.B $n" <<<"$(section "$page" "EXIT STATUS")" || fail "velmor-cli.1: exit code $n is not under EXIT STATUS"
done
for v in $(printf '%s\n' "$all_help" | grep -oE '\bVELMOR_[A-Z_]+' | sort -u); do
    grep -qxE "\.B $v" <<<"$(section "$page" ENVIRONMENT)" || fail "velmor-cli.1: $v is not under ENVIRONMENT"
done

# ---- velmor -------------------------------------------------------------------------------------
page=$mandir/velmor.1
gui_help=$("$gui" --help)
gui_text=$(plain_source "$page")
grep -qE '^velmor [0-9]' <<<"$("$gui" --version)" || fail "velmor --version does not print 'velmor VERSION'"
grep -qE '^velmor-cli [0-9]' <<<"$("$cli" --version)" || fail "velmor-cli --version does not print 'velmor-cli VERSION'"
gui_options=$(printf '%s\n' "$gui_help" | options_in)
for o in $gui_options; do
    described "$gui_text" "$o" || fail "velmor.1: the option $o of --help is not described"
done
for o in $(section "$page" OPTIONS | bold_options /dev/stdin); do
    grep -qxF -- "$o" <<<"$gui_options" || fail "velmor.1: describes the option $o, which velmor --help does not name"
done

# ---- both pages are well-formed for man(1) ------------------------------------------------------
if command -v groff >/dev/null; then
    for p in "$mandir"/*.1; do
        out=$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$p" 2>&1)
        [ -z "$out" ] || fail "$(basename "$p"): groff warns: $out"
    done
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures difference(s) between the man pages and --help" >&2
    exit 1
fi
echo "man pages match --help: $(wc -w <<<"$commands") commands, $(wc -w <<<"$help_options") options"

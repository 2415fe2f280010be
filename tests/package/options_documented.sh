#!/bin/sh
# The manual page and the README's option table cannot drift from the program: every option the
# real "demo33 --help" lists must be in both, and neither may list an option the program lacks.
# Usage: options_documented.sh PROGRAM MANPAGE README. Names every option out of place.
set -u
program=$1 manpage=$2 readme=$3

help=$("$program" --help) || { echo "$program --help failed"; exit 1; }
# The option column of the help: "  --data FILE ..." (a short form "-h," before it would do too).
in_help=$(printf '%s\n' "$help" | sed -n 's/^ \{1,\}\(-[A-Za-z0-9],\)\{0,1\}\(--[a-z0-9][a-z0-9-]*\).*/\2/p' | sort -u)
# The tag line after each .TP of the OPTIONS section, "\-" read as "-".
in_manpage=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$manpage" | sed -n '/^\.TP/{n;p;}' | sed 's/\\-/-/g' |
    grep -o -- '--[a-z0-9][a-z0-9-]*' | sort -u)
# The first column of the table under "| Option | Meaning |".
in_readme=$(sed -n '/^| Option | Meaning |/,/^$/p' "$readme" | grep -o -- '^| `--[a-z0-9][a-z0-9-]*' |
    sed 's/^| `//' | sort -u)

if [ -z "$in_help" ]; then
    echo "no option found in the output of $program --help"
    exit 1
fi
failed=0
check() {  # check WHAT-IS-MISSING NAMES-IN-A NAMES-IN-B: names of A that B lacks
    for option in $(printf '%s\n' "$2" | grep -vxF -e "$(printf '%s\n' "$3")" || true); do
        echo "$option: $1"
        failed=1
    done
}
check "in demo33 --help but not in the manual page $manpage" "$in_help" "$in_manpage"
check "in demo33 --help but not in the option table of $readme" "$in_help" "$in_readme"
check "in the manual page $manpage but not in demo33 --help" "$in_manpage" "$in_help"
check "in the option table of $readme but not in demo33 --help" "$in_readme" "$in_help"
[ $failed -eq 0 ] && echo "$(printf '%s\n' "$in_help" | wc -l) options, each in --help, the manual page and the README"
exit $failed

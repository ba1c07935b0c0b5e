# Sourced by the install tests: `as_user` is what runs a command as a user who is not root
# (nobody, 65534) when the test runs as root, and nothing otherwise.
as_user=()
if [[ $(id -u) == 0 ]]; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
    # Under the sanitizers: LeakSanitizer can't trace a process whose user was changed;
    # the runs as root before this keep their leak checks.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
fi

#!/usr/bin/env bash
# setup_test.sh <scripts/setup>: the set-up script run by a user who may not install (nobody),
# without sudo and with a sudo that refuses them, against a package list with one missing
# stand-in package; and with every package there, where it needs no root. Needs root to become
# nobody; another user skips (exit 77).
set -euo pipefail
[ "$(id -u)" -eq 0 ] || { echo "not root: cannot run as another user"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
# nobody may not read a checkout in a folder others cannot enter: a copy of the script.
cp "$1" "$work/setup"
chmod 755 "$work/setup"
missing=ms-standin-package-nobody-installs
printf '# stand-ins\nbash\n%s\ncoreutils\n' "$missing" >"$work/missing.txt"
printf 'bash\ncoreutils\n' >"$work/present.txt"
chmod 644 "$work"/*.txt
# A PATH without sudo, and one with a sudo that refuses as sudo does a user not in sudoers.
mkdir "$work/nosudo" "$work/refusing"
IFS=: read -ra dirs <<<"$PATH"
for d in "${dirs[@]}"; do
  [ -d "$d" ] && ln -s "$d"/* "$work/nosudo/" 2>/dev/null || true # the first of a name stays
done
rm -f "$work/nosudo/sudo"
cat >"$work/refusing/sudo" <<'SUDO'
#!/bin/sh
echo "$(id -un) is not in the sudoers file." >&2
exit 1
SUDO
chmod 755 "$work/refusing/sudo"

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
as_nobody() { # <PATH> <list>
  (cd "$work" && env -i PATH="$1" MS_PACKAGE_LIST="$2" HOME="$work" \
    setpriv --reuid=65534 --regid=65534 --clear-groups ./setup </dev/null)
}

for path in "$work/nosudo" "$work/refusing:$work/nosudo"; do
  echo "== missing package, PATH=$path"
  status=0
  out=$(as_nobody "$path" "$work/missing.txt" 2>&1) || status=$?
  echo "$out"
  [ "$status" -ne 0 ] || fail "exit status 0 with a package missing"
  [ "$(grep -c "^setup: missing packages: $missing\$" <<<"$out")" -eq 1 ] ||
    fail "the missing package is not named once, alone"
  grep -q "^    apt-get update -qq && .*apt-get install .* $missing\$" <<<"$out" ||
    fail "no administrator's command for it"
  ! grep -qi "sudoers\|command not found" <<<"$out" || fail "an error of sudo's own shows"
  [ "$(wc -l <<<"$out")" -le 4 ] || fail "more than one message"
done

echo "== every package there"
status=0
out=$(as_nobody "$work/nosudo" "$work/present.txt" 2>&1) || status=$?
echo "$out"
[ "$status" -eq 0 ] || fail "exit status $status with nothing missing"
[ -z "$out" ] || fail "output with nothing missing"

[ "$failures" -eq 0 ]

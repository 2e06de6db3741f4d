#!/usr/bin/env bash
# The check of an installed tree fails, rather than leaving steps out, when a
# tool it needs is missing:
#   install_check_needs_tools.sh INSTALL_CHECK [ITS ARGUMENTS...]
# runs INSTALL_CHECK once per tool, on a PATH that offers every command but
# that one, and fails unless each run fails and names the missing tool.
set -euo pipefail
check=$1
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every command of the PATH by name, the first folder's where two offer one.
declare -A commands
IFS=: read -ra folders <<<"$PATH"
for folder in "${folders[@]}"; do
  for program in "$folder"/*; do
    name=${program##*/}
    [[ -z ${commands[$name]:-} && -x $program && ! -d $program ]] && commands[$name]=$program
  done
done

for tool in xvfb-run xauth xdotool desktop-file-validate xmllint; do
  bin="$work/without-$tool"
  mkdir "$bin"
  for name in "${!commands[@]}"; do
    [[ $name == "$tool" ]] || printf '%s\0' "${commands[$name]}"
  done | xargs -0 ln -s -t "$bin"
  if out=$(PATH="$bin" "$check" "$@" 2>&1); then
    echo "the check passed without $tool"
    exit 1
  fi
  if ! grep -q "$tool is missing" <<<"$out"; then
    echo "without $tool the check failed for another reason: $out"
    exit 1
  fi
done
echo "each missing tool fails the check"

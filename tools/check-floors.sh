#!/usr/bin/env bash
# Checks the floors of src/ (docs/architecture.md, "The layers"): a file includes headers
# of its own folder and of folders on lower floors only. Prints every include that breaks
# the rule, and every folder that has no floor, and then exits 1; exits 0 when all is well.
# Usage: tools/check-floors.sh [SRC_FOLDER]
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"

# From the ground up. Folders named on one line share a floor and include nothing of
# each other.
floors=(
  platform
  base
  model
  drafts
  "file view"
  print
  shell
)

declare -A floorOf
for i in "${!floors[@]}"; do
  for folder in ${floors[$i]}; do floorOf[$folder]=$i; done
done

status=0
for dir in "$src"/*/; do
  folder=$(basename "$dir")
  if [ -z "${floorOf[$folder]+set}" ]; then
    echo "src/$folder/ stands on no floor: give it one in tools/check-floors.sh and docs/architecture.md"
    status=1
    continue
  fi
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    number=${rest%%:*}
    included=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"${rest#*:}")
    [ "$included" = "$folder" ] && continue
    if [ -z "${floorOf[$included]+set}" ]; then
      echo "src/$folder/${file##*/}:$number includes $included/, which stands on no floor"
      status=1
    elif [ "${floorOf[$included]}" -ge "${floorOf[$folder]}" ]; then
      echo "src/$folder/${file##*/}:$number includes $included/, which is not below $folder/"
      status=1
    fi
  done < <(grep -rHnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$dir" || true)
done
exit $status

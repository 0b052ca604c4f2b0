#!/bin/sh
# The player's run folder is the same after the tests as before them.
#   run-folder-check.sh record RUN_FOLDER LIST   lists the folder into LIST
#   run-folder-check.sh compare RUN_FOLDER LIST  fails, naming each entry,
#     when anything was added, removed, or changed since LIST was made
# Each entry, folders and the run folder itself included: its name, type,
# mode, size, modification time to the nanosecond (a rewrite of the same
# size shows) and link target. A folder's time also shows a file that was
# made and removed again while the tests ran.
set -u
mode=$1
run=$2
list=$3

listing() {
  [ -d "$run" ] || return 0
  (cd "$run" && find . -printf '%p\t%y\t%m\t%s\t%T@\t%l\n') | LC_ALL=C sort
}

case "$mode" in
record)
  mkdir -p "$(dirname "$list")" || exit 1
  listing >"$list.new" && mv "$list.new" "$list"
  ;;
compare)
  if [ ! -f "$list" ]; then
    echo "no list of the run folder from before the tests: $list" >&2
    exit 1
  fi
  listing >"$list.after" || exit 1
  changes=$(awk -F '\t' '
    NR == FNR { before[$1] = $0; next }
    { after[$1] = $0 }
    END {
      for (n in before) {
        if (!(n in after)) print "removed: " before[n]
        else if (before[n] != after[n]) print "changed: " before[n] "  ->  " after[n]
      }
      for (n in after) if (!(n in before)) print "added:   " after[n]
    }' "$list" "$list.after" | LC_ALL=C sort -k2)
  if [ -n "$changes" ]; then
    echo "The tests changed the run folder $run" >&2
    echo "(name, type, mode, size, modification time, link target):" >&2
    echo "$changes" >&2
    exit 1
  fi
  echo "The run folder $run is as it was before the tests."
  ;;
*)
  echo "usage: $0 record|compare RUN_FOLDER LIST" >&2
  exit 2
  ;;
esac

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every tamrel-cli command over a fixed set of inputs and records what each one printed,
# its exit status and every file it wrote, so that two builds can be compared byte for byte:
#   scripts/capture-outputs.sh BUILD_DIR OUT_DIR      (then: diff -r OUT_A OUT_B)
# Inputs: the sample project, the fuzz seeds, generated projects, and the real projects of
# $TAMREL_REALDATA (or ../shared/realdata beside the checkout) when it is there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: capture-outputs.sh BUILD_DIR OUT_DIR}" && pwd)
out=${2:?usage: capture-outputs.sh BUILD_DIR OUT_DIR}
cli="$build/src/cli/tamrel-cli"
gen="$build/bench/tamrel-genproject"
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The runs' journal goes into the temporary directory, not the user's own.
export HOME="$work/home" XDG_STATE_HOME="$work/home/state" XDG_DATA_HOME="$work/home/data"
mkdir -p "$HOME"

inputs=("$root/examples/sample/sample.apr")
while IFS= read -r f; do inputs+=("$f"); done < <(find "$root/fuzz/corpus" -type f | LC_ALL=C sort)
realdata=${TAMREL_REALDATA:-$root/../shared/realdata}
if [ -d "$realdata" ]; then
  while IFS= read -r f; do inputs+=("$f"); done < <(find "$realdata" -name '*.apr' | LC_ALL=C sort)
fi
if [ -x "$gen" ]; then
  "$gen" "$work/gen1000.apr" --paths 1000 --dirs 50 --sql 200 --scripts 5
  "$gen" "$work/gen32767.apr" --paths 32767
  inputs+=("$work/gen1000.apr" "$work/gen32767.apr")
fi

# One command on a fresh copy of the input, in a directory of its own (the sample keeps its
# data files beside it, so that existence marks are the same in every run).
run() {
  local name=$1 input=$2
  shift 2
  local dir="$work/run"
  rm -rf "$dir"
  mkdir -p "$dir"
  local src
  src=$(dirname "$input")
  if [ "$input" = "$root/examples/sample/sample.apr" ]; then
    cp -r "$src/." "$dir/"
  else
    cp "$input" "$dir/p.apr"
  fi
  local project="$dir/p.apr"
  [ -f "$project" ] || mv "$dir/$(basename "$input")" "$project"
  local args=()
  for a in "$@"; do args+=("${a//@P@/$project}"); done
  local status=0
  (cd "$dir" && "$cli" "${args[@]}" >"$out/$name.stdout" 2>"$out/$name.stderr") || status=$?
  echo "$status" >"$out/$name.status"
  # Messages and listings name the temporary directory; the comparison is about everything else.
  # A journal's run names its time: the comparison is about everything else too.
  sed -i -E "s|$dir|DIR|g; s|$work|WORK|g; s/[0-9]{8}-[0-9]{6}-[0-9]{3}-[0-9a-f]{4}/RUN/g" "$out/$name.stdout" "$out/$name.stderr"
  # The files the command left (copies among them), with their contents.
  (cd "$dir" && find . -type f | LC_ALL=C sort | xargs -d '\n' md5sum) >"$out/$name.files"
  for f in "$dir"/*.apr "$dir"/*.old "$dir"/*.txt; do
    [ -f "$f" ] && cp "$f" "$out/$name.file.$(basename "$f")"
  done
  return 0
}

printf 'c:/\td:/\ndata/\tgis/\n' >"$work/rules.map"
i=0
for input in "${inputs[@]}"; do
  i=$((i + 1))
  tag=$(printf '%03d-%s' "$i" "$(basename "$input" .apr)")
  run "$tag.list" "$input" list @P@
  run "$tag.list-full" "$input" list --full @P@
  run "$tag.sql" "$input" sql @P@
  run "$tag.rewrite" "$input" rewrite @P@
  run "$tag.rewrite-o" "$input" rewrite -o "$work/run/q.apr" @P@
  run "$tag.replace-whole" "$input" replace c:/ d:/ @P@
  run "$tag.replace-data" "$input" replace --whole-project data/ gis/ @P@
  run "$tag.sql-replace" "$input" sql-replace SELECT select @P@
  run "$tag.replace-dir-copy" "$input" replace --dir --copy --yes data/ moved/ @P@
  run "$tag.replace-file-copy" "$input" replace --file --copy data/roads.shp data/streets.shp @P@
  run "$tag.replace-file-same" "$input" replace --file --same-names data/roads.shp data/streets.shp @P@
  run "$tag.replace-dry" "$input" replace --dry-run --copy c:/ d:/ @P@
  run "$tag.replace-map" "$input" replace --map "$work/rules.map" @P@
  run "$tag.check" "$input" check @P@
  run "$tag.check-tsv" "$input" check --format tsv --missing @P@
  run "$tag.check-json" "$input" check --format json --drive c:=. @P@
  run "$tag.check-1252" "$input" check --codepage 1252 @P@
  run "$tag.find" "$input" find --search . @P@
  run "$tag.find-apply" "$input" find --search . --apply --extensions @P@
done
# The arguments' diagnostics, once each.
run usage.none "$root/examples/sample/sample.apr"
run usage.command "$root/examples/sample/sample.apr" nonsense
run usage.option "$root/examples/sample/sample.apr" list --bogus @P@
run usage.codepage "$root/examples/sample/sample.apr" list --codepage 99 @P@
run usage.var "$root/examples/sample/sample.apr" check --var X @P@
run usage.drive "$root/examples/sample/sample.apr" check --drive c @P@
run usage.jobs "$root/examples/sample/sample.apr" replace -j 0 a b @P@
run usage.depth "$root/examples/sample/sample.apr" find --search . --depth x @P@
run usage.nosearch "$root/examples/sample/sample.apr" find @P@
run usage.scope "$root/examples/sample/sample.apr" replace --dir --file a b @P@
run usage.prefix "$root/examples/sample/sample.apr" replace --prefix a b @P@
run usage.output "$root/examples/sample/sample.apr" rewrite -o a.apr -o b.apr @P@
run usage.quote "$root/examples/sample/sample.apr" replace 'data/' 'x"y/' @P@
run usage.nothing "$root/examples/sample/sample.apr" replace --dir nowhere/ x/ @P@
run usage.twice "$root/examples/sample/sample.apr" replace data/ gis/ @P@ @P@
run usage.nomap "$root/examples/sample/sample.apr" replace --map "$work/none.map" @P@
run usage.lang "$root/examples/sample/sample.apr" --lang xx list @P@
echo "captured $i inputs into $out"

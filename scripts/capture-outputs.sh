#!/usr/bin/env bash
# Runs every tamrel-cli command over a fixed set of inputs and records what each one printed,
# its exit status and every file it wrote, so that two builds can be compared byte for byte:
#   scripts/capture-outputs.sh BUILD_DIR OUT_DIR      (then: diff -r OUT_A OUT_B)
# Inputs: the sample project, the fuzz seeds, generated projects, and the real projects of
# ../shared/realdata when they are beside the checkout.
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

inputs=("$root/examples/sample/sample.apr")
while IFS= read -r f; do inputs+=("$f"); done < <(find "$root/fuzz/corpus" -type f | LC_ALL=C sort)
if [ -d "$root/../shared/realdata" ]; then
  while IFS= read -r f; do inputs+=("$f"); done < <(find "$root/../shared/realdata" -name '*.apr' | LC_ALL=C sort)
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
  sed -i "s|$dir|DIR|g" "$out/$name.stdout" "$out/$name.stderr"
  # The files the command left (copies among them), with their contents.
  (cd "$dir" && find . -type f | LC_ALL=C sort | xargs -d '\n' md5sum) >"$out/$name.files"
  for f in "$dir"/*.apr "$dir"/*.old "$dir"/*.txt; do
    [ -f "$f" ] && cp "$f" "$out/$name.file.$(basename "$f")"
  done
  return 0
}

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
done
echo "captured $i inputs into $out"

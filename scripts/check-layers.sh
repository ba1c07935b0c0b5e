#!/usr/bin/env bash
# Checks the folder layers that ARCHITECTURE.md draws, from the #include lines:
#  - each folder includes only the folders below it (the table here);
#  - no two folders include each other, directly or round a circle;
#  - only app/ (and the programs beside it: bench/) includes shell/, the main window;
#  - no production source includes tools/ or tests/;
#  - no production source forks: the forecast file is read by a process started with exec.
# Prints one line per fault and "layers: ok" when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."

# What each folder may include besides itself, bottom to top.
declare -A allowed=(
    [core]=""
    [widgets]="core"
    [forecast]="core"
    [reader]="core forecast"
    [signals]="core forecast"
    [charts]="core forecast widgets"
    [marketsession]="core forecast signals charts"
    [market]="core widgets forecast signals charts marketsession"
    [shell]="core widgets forecast signals charts marketsession market"
    [app]="core widgets forecast signals charts marketsession market shell"
    [tools]="core forecast signals charts marketsession tools"
    [bench]="core widgets forecast signals charts marketsession market shell tools"
)
production=(core widgets forecast reader signals charts marketsession market shell app)

faults=0
fault() {
    echo "layers: $*"
    faults=$((faults + 1))
}

# Every "folder -> folder" edge that an include makes, with one file that makes it.
declare -A edges=()
for folder in "${!allowed[@]}"; do
    [[ -d $folder ]] || continue
    while IFS=: read -r file _ included; do
        target=${included#*\"}
        target=${target%%/*}
        [[ $target == "$folder" ]] && continue
        [[ -d $target ]] || continue # a header beside the file, or a system one
        edges["$folder $target"]=$file
    done < <(grep -rnE '^#include "[A-Za-z]+/' "$folder" --include='*.h' --include='*.cpp' || true)
done

for edge in "${!edges[@]}"; do
    read -r from to <<<"$edge"
    if [[ " ${allowed[$from]} " != *" $to "* ]]; then
        fault "$from/ includes $to/ (${edges[$edge]}), which is not below it"
    fi
    if [[ $to == shell && $from != app && $from != bench ]]; then
        fault "$from/ includes shell/, the main window's folder (${edges[$edge]}); only app/ may"
    fi
done

# Circles: a folder that reaches itself through the include edges.
declare -A next=()
for edge in "${!edges[@]}"; do
    read -r from to <<<"$edge"
    next[$from]+=" $to"
done
for start in "${!next[@]}"; do
    declare -A seen=()
    queue=(${next[$start]})
    while ((${#queue[@]})); do
        node=${queue[0]}
        queue=("${queue[@]:1}")
        [[ -n ${seen[$node]:-} ]] && continue
        seen[$node]=1
        if [[ $node == "$start" ]]; then
            fault "$start/ includes itself round a circle of folders"
            break
        fi
        queue+=(${next[$node]:-})
    done
    unset seen
done

for folder in "${production[@]}"; do
    [[ -d $folder ]] || continue
    while IFS= read -r hit; do
        fault "production source includes tools/ or tests/: $hit"
    done < <(grep -rnE '^#include "(tools|tests)/' "$folder" || true)
    while IFS= read -r hit; do
        fault "production source forks without exec: $hit"
    done < <(grep -rnwE '(v?fork|clone)[[:space:]]*\(' "$folder" --include='*.cpp' --include='*.h' || true)
done

if ((faults)); then
    echo "layers: $faults fault(s)"
    exit 1
fi
echo "layers: ok"

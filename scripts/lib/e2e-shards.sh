# Runs the browser tests in KELVORA_E2E_SHARDS parallel groups of files (2 by default). Each group has
# its own ports: the first the panel's test ports and panel/dist, the others free ports found at the
# start and a panel built for them. Source it; call run_e2e_shards RESULTS_DIR from panel/.

# Tests of the desktop host, whose embedded panel knows only the test ports: always in the first group.
E2E_FIRST_GROUP_ONLY=(e2e/auth-host.e2e.ts)

# Prints the files of each group, one group per line: the larger files first, each to the group with
# the fewest bytes so far (a file's size stands for its running time).
e2e_groups() {
  local shards=$1
  find e2e -name '*.e2e.ts' -printf '%s %p\n' | sort -rn | awk -v shards="$shards" -v pinned="${E2E_FIRST_GROUP_ONLY[*]}" '
    BEGIN { split(pinned, list, " "); for (i in list) first[list[i]] = 1 }
    {
      g = 1
      if (!($2 in first)) for (i = 2; i <= shards; i++) if (bytes[i] < bytes[g]) g = i
      bytes[g] += $1; files[g] = files[g] " " $2
    }
    END { for (i = 1; i <= shards; i++) print files[i] }'
}

# Four free ports below the ephemeral range, where no outgoing connection takes them meanwhile.
free_ports() {
  /usr/bin/python3 -c '
import random, socket
found = []
while len(found) < 4:
    port = random.randint(20000, 32000)
    with socket.socket() as s:
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            continue
    if port not in found:
        found.append(port)
print(*found)'
}

run_e2e_shards() {
  local results=$1 shards=${KELVORA_E2E_SHARDS:-2} pids=() status=0 shard groups
  mapfile -t groups < <(e2e_groups "$shards")
  for shard in $(seq 1 "$shards"); do
    local api=18443 omr=18444 site=18445 panel=11432 dist=
    if [ "$shard" -gt 1 ]; then
      read -r api omr site panel < <(free_ports)
      dist="$KELVORA_BUILD/panel-e2e-$shard"
      API_URL="https://127.0.0.1:$api/v1" OMR_API_URL="https://127.0.0.1:$omr/v1" \
        OMR_SOCKET_URL="https://127.0.0.1:$omr" PUBLIC_SITE_URL="https://127.0.0.1:$site" \
        npx vite build --mode test --outDir "$dist" --emptyOutDir --logLevel error || return 1
    fi
    # shellcheck disable=SC2086 # a list of file names
    KELVORA_E2E_API_PORT=$api KELVORA_E2E_OMR_PORT=$omr KELVORA_E2E_SITE_PORT=$site \
      KELVORA_E2E_PANEL_PORT=$panel KELVORA_E2E_DIST=$dist \
      npx vitest run -c vitest.e2e.config.ts ${groups[$((shard - 1))]} --reporter=default --reporter=junit \
      --outputFile.junit="$results/e2e-$shard.xml" >"$results/e2e-$shard.log" 2>&1 &
    pids+=($!)
  done
  for shard in $(seq 1 "$shards"); do
    wait "${pids[$((shard - 1))]}" || status=1
    log "Browser tests, group $shard of $shards"
    cat "$results/e2e-$shard.log"
  done
  return $status
}

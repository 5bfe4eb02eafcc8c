#!/usr/bin/env bash
# The balancing tool's shards on a real Slurm: a one-node cluster from Debian's packages (slurm-wlm,
# munge) is brought up on this machine for the length of the test, with its configuration, state,
# spool, logs and munge key in a private temporary folder, its daemons on 127.0.0.1 at unused ports
# and munged on its own socket (the machine's own Slurm and munge, if any, are never touched). It
# submits the README's pair of jobs, a 4-task array of `trimline-sim --shard K/4` and a merge job
# that waits for it, and checks that the merged folder is byte for byte the one a single run of the
# same seed writes.
#
# When Slurm cannot start here (packages missing, a daemon that will not come up) the test is skipped
# and says why on a line starting "SLURM: skipped:"; TRIMLINE_SLURM=required makes that a failure.
# Once Slurm is up, any fault (a job that fails, a folder that differs) fails the test.
# The daemons and every process of the jobs are stopped on any exit, by their ids.
#
# Usage: tests/slurm/run.sh [path/to/trimline-sim]   (default: build/debug/tools/sim/trimline-sim)
# TRIMLINE_SLURM_KEEP=1 keeps the temporary folder (logs, results) and prints where it is.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=${PWD}

sim=${1:-build/debug/tools/sim/trimline-sim}
# The whole test must end within this many seconds of its start, Slurm's start and the jobs included.
deadline_seconds=${TRIMLINE_SLURM_SECONDS:-150}
# A small run: every shard gets careers of every profile, and the debug build plays it in seconds.
careers=8
max_levels=4
seed=11
tasks=4
cpus_per_task=2

start=${SECONDS}
tmp=""
daemon_pids=()
child_pid=""
submitted=""

say() { echo "SLURM: $*"; }

# Every process that has its working folder, a file or a socket under the test's folder: the daemons,
# slurmstepd (which holds its socket in the spool folder) and the jobs' shells and sims (which run
# in the work folder). Read from /proc, so only processes this test made can match.
processes_under_tmp() {
  [ -n "${tmp}" ] || return 0
  find /proc/[0-9]*/cwd /proc/[0-9]*/fd/ -maxdepth 1 \( -lname "${tmp}" -o -lname "${tmp}/*" \) 2>/dev/null |
    cut -d/ -f3 | sort -un | grep -vx -e "$$" -e "${BASHPID}" || true
}

stop_everything() {
  local pids pid
  # Out of the work folder, so this script's own subshells are not taken for the jobs' leftovers.
  cd /
  if [ -n "${child_pid}" ]; then
    kill -TERM "${child_pid}" 2>/dev/null || true
    wait "${child_pid}" 2>/dev/null || true
  fi
  # Running jobs before the daemons, while the controller still answers, so slurmd ends their steps
  # itself; only this test's jobs, and only on this test's cluster.
  if [ -n "${submitted}" ]; then
    # shellcheck disable=SC2086
    SLURM_CONF="${tmp}/etc/slurm.conf" timeout 5 scancel --quiet ${submitted} >/dev/null 2>&1 || true
  fi
  for pid in "${daemon_pids[@]}"; do
    kill -TERM "${pid}" 2>/dev/null || true
  done
  for pid in "${daemon_pids[@]}"; do
    for _ in $(seq 50); do
      kill -0 "${pid}" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "${pid}" 2>/dev/null || true
    wait "${pid}" 2>/dev/null || true
  done
  # Whatever the jobs left (a step whose slurmd is gone): by id, TERM then KILL.
  pids=$(processes_under_tmp)
  if [ -n "${pids}" ]; then
    say "stopping what the jobs left: $(for pid in ${pids}; do printf '%s(%s) ' "${pid}" "$(cat "/proc/${pid}/comm" 2>/dev/null)"; done)"
    # shellcheck disable=SC2086
    kill -TERM ${pids} 2>/dev/null || true
    sleep 1
    pids=$(processes_under_tmp)
    # shellcheck disable=SC2086
    [ -z "${pids}" ] || kill -KILL ${pids} 2>/dev/null || true
  fi
  if [ -n "${tmp}" ]; then
    if [ "${TRIMLINE_SLURM_KEEP:-}" = "1" ]; then
      say "kept ${tmp}"
    else
      rm -rf "${tmp}"
    fi
  fi
}
trap stop_everything EXIT
trap 'say "stopped by a signal"; exit 143' TERM INT HUP

skip() {
  if [ "${TRIMLINE_SLURM:-}" = "required" ]; then
    say "FAILED: $* (TRIMLINE_SLURM=required)"
    exit 1
  fi
  say "skipped: $*"
  exit 0
}

fail() {
  say "FAILED: $*"
  exit 1
}

# The last lines of the logs that exist, on one line, for a skip or failure message.
log_tail() {
  local lines=$1 log
  shift
  for log in "$@"; do
    [ -s "${log}" ] && grep -v '^\s*$' "${log}" | tail -n "${lines}"
  done | tr '\n' ' ' | sed 's/  */ /g; s/ $//'
}

# Runs a command in the background, its output into the file $1, and waits for it: bash runs a
# trap only once the foreground command has ended, so this way a signal stops the test at once,
# the command with it.
run_child() {
  local status=0 log=$1
  shift
  "$@" >"${log}" 2>&1 &
  child_pid=$!
  wait "${child_pid}" || status=$?
  child_pid=""
  return "${status}"
}

time_left() { echo $((deadline_seconds - (SECONDS - start))); }

# Waits up to $1 seconds (never past the test's deadline) for the command to succeed while the
# daemon $2 runs: 0 when it does, 1 when the time is up, 2 when the daemon has ended. The command
# keeps quiet itself: a redirection around it here would also take a trap's message.
wait_ready() {
  local seconds=$1 pid=$2 t
  shift 2
  t=$(time_left)
  [ "${t}" -lt "${seconds}" ] && seconds=${t}
  local until=$((SECONDS + seconds))
  while :; do
    "$@" && return 0
    kill -0 "${pid}" 2>/dev/null || return 2
    [ ${SECONDS} -lt ${until} ] || return 1
    sleep 0.2
  done
}

# Why a daemon is not up: how it ended, or that it did not answer in time, then its logs' last lines.
not_up() {
  local ready=$1 pid=$2 seconds=$3 status=0
  shift 3
  if [ "${ready}" -eq 2 ]; then
    wait "${pid}" 2>/dev/null || status=$?
    printf 'it exited with status %d' "${status}"
  else
    printf 'no answer after %d s' "${seconds}"
  fi
  local text
  text=$(log_tail 3 "$@")
  [ -z "${text}" ] || printf ': %s' "${text}"
}

# Sets port to a TCP port that no socket on this machine has (listening or otherwise, as
# /proc/net/tcp and tcp6 list them) and that is not one of the arguments.
free_port() {
  local hex taken=" $* "
  for _ in $(seq 200); do
    port=$((20000 + RANDOM % 40000))
    [[ "${taken}" == *" ${port} "* ]] && continue
    hex=$(printf '%04X' "${port}")
    { cat /proc/net/tcp /proc/net/tcp6 2>/dev/null || true; } |
      awk -v h="${hex}" 'FNR > 1 && (substr($2, length($2) - 3) == h || substr($3, length($3) - 3) == h) { found = 1 }
                         END { exit !found }' || return 0
  done
  return 1
}

for tool in munged munge slurmctld slurmd sbatch squeue sinfo scontrol scancel; do
  command -v "${tool}" >/dev/null 2>&1 ||
    skip "${tool} is not installed (Debian's slurm-wlm and munge; scripts/install-deps.sh installs them)"
done
[ -x "${sim}" ] || fail "${sim} is not built (scripts/test.sh builds it in the ci-debug build)"
sim=$(realpath "${sim}")

tmp=$(mktemp -d /tmp/trimline-slurm.XXXXXX)
# munged wants every folder on the way to its socket open to all; the key's folder is private.
chmod 755 "${tmp}"
mkdir -p "${tmp}/etc" "${tmp}/run" "${tmp}/log" "${tmp}/state" "${tmp}/spool" "${tmp}/work" "${tmp}/bin"
mkdir -m 700 "${tmp}/key"
chmod 755 "${tmp}/run"
# The jobs run as the README's do: trimline-sim on the PATH, data/ beside them.
ln -s "${sim}" "${tmp}/bin/trimline-sim"
ln -s "${repo}/data" "${tmp}/work/data"

# munge: a fresh key and a daemon on its own socket.
head -c 1024 /dev/urandom >"${tmp}/key/munge.key"
chmod 600 "${tmp}/key/munge.key"
munge_socket="${tmp}/run/munge.socket"
munged --foreground --socket="${munge_socket}" --key-file="${tmp}/key/munge.key" \
  --pid-file="${tmp}/run/munged.pid" --seed-file="${tmp}/key/munged.seed" \
  --log-file="${tmp}/log/munged.log" >"${tmp}/log/munged.out" 2>&1 &
daemon_pids+=($!)
munge_pid=$!
munge_works() {
  munge --socket="${munge_socket}" --no-input 2>/dev/null | unmunge --socket="${munge_socket}" >/dev/null 2>&1
}
ready=0
wait_ready 10 "${munge_pid}" munge_works || ready=$?
[ "${ready}" -eq 0 ] ||
  skip "munged could not start: $(not_up "${ready}" "${munge_pid}" 10 "${tmp}/log/munged.out")"

free_port || skip "no free TCP port found for slurmctld"
ctld_port=${port}
free_port "${ctld_port}" || skip "no free TCP port found for slurmd"
slurmd_port=${port}
node=trimline
cat >"${tmp}/etc/slurm.conf" <<EOF
# A one-node cluster for the test only; everything it writes is under ${tmp}.
ClusterName=trimline-test
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=${ctld_port}
SlurmdPort=${slurmd_port}
SlurmUser=$(id -un)
SlurmdUser=$(id -un)
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=${munge_socket}
StateSaveLocation=${tmp}/state
SlurmdSpoolDir=${tmp}/spool
SlurmctldPidFile=${tmp}/run/slurmctld.pid
SlurmdPidFile=${tmp}/run/slurmd.pid
SlurmctldLogFile=${tmp}/log/slurmctld.log
SlurmdLogFile=${tmp}/log/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
# No cgroups, no accounting, no MPI: what a container without systemd can run.
ProctrackType=proctrack/pgid
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SwitchType=switch/none
MpiDefault=none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/backfill
# The node is what this file says, whatever the machine has, so a small CI machine runs it too.
SlurmdParameters=config_overrides
ReturnToService=2
MinJobAge=600
KillWait=5
InactiveLimit=0
NodeName=${node} NodeAddr=127.0.0.1 NodeHostname=localhost CPUs=$((tasks * cpus_per_task)) State=UNKNOWN
PartitionName=test Nodes=${node} Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF="${tmp}/etc/slurm.conf"
export PATH="${tmp}/bin:${PATH}"

slurmctld -D -i -f "${SLURM_CONF}" >"${tmp}/log/slurmctld.out" 2>&1 &
daemon_pids+=($!)
ctld_pid=$!
ctld_up() { [[ "$(timeout 10 scontrol ping 2>/dev/null)" == *UP* ]]; }
ready=0
wait_ready 20 "${ctld_pid}" ctld_up || ready=$?
[ "${ready}" -eq 0 ] || skip "slurmctld could not start: $(not_up "${ready}" "${ctld_pid}" 20 \
  "${tmp}/log/slurmctld.out" "${tmp}/log/slurmctld.log")"

slurmd -D -N "${node}" -f "${SLURM_CONF}" >"${tmp}/log/slurmd.out" 2>&1 &
daemon_pids+=($!)
slurmd_pid=$!
node_idle() { [ "$(timeout 10 sinfo -h -N -n "${node}" -o %t 2>/dev/null)" = "idle" ]; }
ready=0
wait_ready 20 "${slurmd_pid}" node_idle || ready=$?
if [ "${ready}" -ne 0 ]; then
  state=$(timeout 10 scontrol -o show node "${node}" 2>/dev/null | grep -o 'State=[^ ]*\|Reason=.*' | tr '\n' ' ' || true)
  skip "slurmd could not start: $(not_up "${ready}" "${slurmd_pid}" 20 "${tmp}/log/slurmd.out" \
    "${tmp}/log/slurmd.log")${state:+ (node ${state% })}"
fi
say "one-node Slurm up in $((SECONDS - start)) s (slurmctld :${ctld_port}, slurmd :${slurmd_port}, ${tmp})"

# The one-machine run the shards must give again.
run_child "${tmp}/log/one.out" timeout "$(time_left)" "${sim}" --profiles "${repo}/data/sim/profiles.json" \
  --careers "${careers}" --max-levels "${max_levels}" --seed "${seed}" --threads "${cpus_per_task}" \
  --out "${tmp}/one" ||
  fail "the one-machine run failed: $(log_tail 3 "${tmp}/log/one.out")"

# The README's pair: the array of shards, and the merge that runs once every shard has succeeded
# (and is cancelled, not left waiting, when one fails).
cd "${tmp}/work"
array=$(timeout 30 sbatch --parsable --array=0-$((tasks - 1)) --cpus-per-task="${cpus_per_task}" \
  --wrap "trimline-sim --profiles data/sim/profiles.json --careers ${careers} \\
      --max-levels ${max_levels} --seed ${seed} --threads \$SLURM_CPUS_PER_TASK \\
      --shard \$((SLURM_ARRAY_TASK_ID+1))/${tasks} --out parts/\$SLURM_ARRAY_TASK_ID") ||
  fail "sbatch refused the array"
submitted=${array}
parts=$(for ((k = 0; k < tasks; ++k)); do printf ' parts/%d' "${k}"; done)
merge=$(timeout 30 sbatch --parsable --dependency="afterok:${array}" --kill-on-invalid-dep=yes \
  --wrap "trimline-sim merge report/${parts}") ||
  fail "sbatch refused the merge job"
submitted="${array} ${merge}"
say "submitted array ${array} (${tasks} tasks) and merge ${merge} after it"

jobs_done() { [ -z "$(timeout 10 squeue -h -j "${array},${merge}" -o %i 2>/dev/null)" ]; }
ready=0
wait_ready "$(time_left)" "${slurmd_pid}" jobs_done || ready=$?
if [ "${ready}" -ne 0 ]; then
  timeout 10 squeue -j "${array},${merge}" || true
  [ "${ready}" -eq 2 ] && fail "slurmd ended while the jobs ran: $(not_up 2 "${slurmd_pid}" 0 "${tmp}/log/slurmd.log")"
  fail "the jobs did not end within ${deadline_seconds} s of the test's start"
fi

# Every task and the merge must have completed with status 0.
job_report() {
  timeout 30 scontrol -o show job "$1" 2>/dev/null |
    awk '{ for (i = 1; i <= NF; ++i) if ($i ~ /^(JobId|ArrayTaskId|JobState|ExitCode)=/) printf "%s ", $i; print "" }'
}
states="$(job_report "${array}")
$(job_report "${merge}")"
completed=$(grep -c 'JobState=COMPLETED ExitCode=0:0' <<<"${states}" || true)
if [ "${completed}" -ne $((tasks + 1)) ]; then
  echo "${states}"
  for out in slurm-*.out; do
    [ -f "${out}" ] && { echo "--- ${out}"; tail -n 20 "${out}"; }
  done
  fail "expected ${tasks} shards and the merge COMPLETED with exit code 0, got ${completed}"
fi

# Byte for byte: the same files, each the same.
if ! diff -r "${tmp}/one" "${tmp}/work/report" >"${tmp}/log/diff.out" 2>&1; then
  head -n 20 "${tmp}/log/diff.out"
  fail "the merged shards differ from the one-machine run"
fi
files=$(find "${tmp}/one" -type f | wc -l)
say "passed: ${tasks} shards and their merge on Slurm give the one-machine run's ${files} files byte for byte ($((SECONDS - start)) s)"

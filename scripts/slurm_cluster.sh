#!/usr/bin/env bash
# A one-node SLURM cluster on this machine, for trying and testing the image
# runner's SLURM mode (scripts/simulate_image.sh --slurm). Run as root.
#
#   scripts/slurm_cluster.sh start    install slurm-wlm and munge when missing, start
#                                     munged, slurmctld and slurmd, wait for the node
#   scripts/slurm_cluster.sh stop     stop the three daemons started by "start"
#   scripts/slurm_cluster.sh status   say whether the cluster answers
#
# Everything the cluster needs (configuration, munge key and socket, state,
# logs) lives in one directory, $ECHOSIM_SLURM_DIR (default /tmp/echosim-slurm);
# the machine's own /etc/slurm and /etc/munge are not used. The daemons listen
# on 127.0.0.1 only. Clients find the cluster through SLURM_CONF:
#   export SLURM_CONF=$ECHOSIM_SLURM_DIR/slurm.conf
# "start" ends with status 3 and the reason on standard error when the
# cluster cannot run here (no root, packages not installable, a daemon that
# does not start).
set -euo pipefail
PATH=$PATH:/usr/sbin:/sbin

dir=${ECHOSIM_SLURM_DIR:-/tmp/echosim-slurm}
conf=$dir/slurm.conf
node=echosim-node
ctld_port=${ECHOSIM_SLURM_PORT:-6917}
slurmd_port=$((ctld_port + 1))
cannot_run=3

say() { echo "slurm_cluster: $*" >&2; }
cannot() {
  say "$*"
  exit "$cannot_run"
}

# Debian's packages, installed only when a program is missing.
install_packages() {
  local missing=0
  for program in munged slurmctld slurmd sbatch; do
    command -v "$program" >/dev/null || missing=1
  done
  [ "$missing" -eq 0 ] && return 0
  command -v apt-get >/dev/null || cannot "slurmctld is not installed and there is no apt-get to install it"
  say "installing slurm-wlm and munge"
  # The packages would start the machine's own munge and slurm services;
  # Debian's policy-rc.d hook keeps them stopped while they are installed.
  local policy=/usr/sbin/policy-rc.d keep_policy=1 status=0
  if [ ! -e "$policy" ]; then
    keep_policy=0
    printf '#!/bin/sh\nexit 101\n' >"$policy"
    chmod +x "$policy"
  fi
  { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    slurm-wlm munge; } >"$dir/install.log" 2>&1 || status=$?
  [ "$keep_policy" -eq 1 ] || rm -f "$policy"
  [ "$status" -eq 0 ] || cannot "slurm-wlm and munge could not be installed, see $dir/install.log"
}

# Pid of a daemon of this cluster that is still running, from its pid file.
running_pid() {
  local pid
  [ -s "$dir/$1.pid" ] || return 1
  pid=$(cat "$dir/$1.pid")
  kill -0 "$pid" 2>/dev/null || return 1
  echo "$pid"
}

write_config() {
  local memory
  # The node offers the cores this process may use and the memory slurmd sees.
  memory=$(slurmd -C | sed -n 's/.*RealMemory=\([0-9]*\).*/\1/p')
  cat >"$conf" <<EOF
ClusterName=echosim
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
CommunicationParameters=NoCtldInAddrAny,NoInAddrAny
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$dir/munge/munge.socket
CredType=cred/munge
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_Core_Memory
DefMemPerCPU=1024
ReturnToService=2
SlurmdTimeout=60
MinJobAge=600
NodeName=$node NodeAddr=127.0.0.1 NodeHostname=$(hostname -s) CPUs=$(nproc) RealMemory=$memory State=UNKNOWN
PartitionName=debug Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
}

start_munge() {
  mkdir -p "$dir/munge"
  chmod 0700 "$dir/munge"
  [ -s "$dir/munge/munge.key" ] || dd if=/dev/urandom of="$dir/munge/munge.key" bs=1024 count=1 status=none
  chmod 0400 "$dir/munge/munge.key"
  munged --force --socket="$dir/munge/munge.socket" --key-file="$dir/munge/munge.key" \
    --pid-file="$dir/munged.pid" --log-file="$dir/munged.log" --seed-file="$dir/munge/munged.seed" \
    >>"$dir/munged.log" 2>&1 || give_up "munged does not start, see $dir/munged.log"
}

# Waits up to $2 seconds for the command $1 to succeed.
wait_for() {
  local tries=$(($2 * 2))
  while ! eval "$1" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.5
  done
}

# A start that fails leaves no daemon behind.
give_up() {
  stop 2>/dev/null
  cannot "$@"
}

start() {
  [ "$(id -u)" -eq 0 ] || cannot "the cluster's daemons run as root; this is user $(id -un)"
  if running_pid slurmctld >/dev/null; then
    say "already running; export SLURM_CONF=$conf"
    return 0
  fi
  mkdir -p "$dir/state" "$dir/spool"
  install_packages
  write_config
  export SLURM_CONF=$conf
  running_pid munged >/dev/null || start_munge
  slurmctld -c >>"$dir/slurmctld.out" 2>&1 || true
  wait_for "scontrol ping | grep -q UP" 20 ||
    give_up "slurmctld does not start, see $dir/slurmctld.log and $dir/slurmctld.out"
  slurmd -N "$node" >>"$dir/slurmd.out" 2>&1 || true
  wait_for "sinfo -h -N -o %T | grep -qx idle" 30 ||
    give_up "the node does not come up, see $dir/slurmd.log and $dir/slurmctld.log"
  say "one-node cluster up ($(nproc) cores); export SLURM_CONF=$conf"
}

stop() {
  local pid
  # Jobs still queued or running belong to this cluster alone.
  if running_pid slurmctld >/dev/null; then
    SLURM_CONF=$conf scancel --full --user=root >/dev/null 2>&1 || true
  fi
  for daemon in slurmd slurmctld munged; do
    if pid=$(running_pid "$daemon"); then
      kill "$pid"
      wait_for "! kill -0 $pid" 20 || {
        say "$daemon ($pid) does not stop; killing it"
        kill -9 "$pid" 2>/dev/null || true
      }
    fi
  done
  say "stopped"
}

status() {
  running_pid slurmctld >/dev/null || {
    say "not running"
    return 1
  }
  SLURM_CONF=$conf sinfo
}

case ${1:-} in
start | stop | status) "$1" ;;
*)
  echo "usage: $0 start|stop|status" >&2
  exit 2
  ;;
esac

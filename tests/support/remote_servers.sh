# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Servers on 127.0.0.1 and the remote mounts a site owner puts the working folder on: an SSH server (sshfs,
# rclone's sftp), an FTP server (rclone's ftp). Each server listens on a port free at the time, so that tests
# may run side by side. Needs root (sshd, FUSE mounts) and the packages ./dev installs. Sourced after
# mounts.sh, whose release_mounts takes the mounts down; stop_remote_servers ends the servers and the mount
# processes, after release_mounts.
#
# Like mounts.sh, no function may run in a subshell ($(...)), which would forget what to stop.

remote_pids=() # the servers and mount processes started here

# free_port: a TCP port of 127.0.0.1 that nothing listens on now, in $port.
free_port() {
  port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
}

# port_open PORT: whether something accepts connections on 127.0.0.1:PORT.
port_open() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# remote_wait SECONDS COMMAND...: polls until COMMAND succeeds; false after SECONDS.
remote_wait() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# start_sshd FOLDER: an SSH server for root on 127.0.0.1, with its keys and configuration in FOLDER. Sets
# $sshd_port, $sshd_pid and $ssh_key (the client's private key). Its SFTP subsystem is the separate
# sftp-server program, so that a test can stop the server side of a mount (sftp_server_pids).
start_sshd() {
  local folder=$1
  mkdir -p "$folder" /run/sshd
  ssh-keygen -q -t ed25519 -N '' -f "$folder/host_key" || return 1
  ssh-keygen -q -t ed25519 -N '' -f "$folder/client_key" || return 1
  cp "$folder/client_key.pub" "$folder/authorized_keys"
  free_port
  sshd_port=$port
  cat >"$folder/sshd_config" <<EOF
ListenAddress 127.0.0.1
Port $sshd_port
HostKey $folder/host_key
AuthorizedKeysFile $folder/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PidFile $folder/sshd.pid
Subsystem sftp /usr/lib/openssh/sftp-server
EOF
  /usr/sbin/sshd -D -e -f "$folder/sshd_config" 2>>"$folder/sshd.log" &
  sshd_pid=$!
  remote_pids+=("$sshd_pid")
  ssh_key=$folder/client_key
  remote_wait 10 port_open "$sshd_port" || {
    echo "sshd did not start on 127.0.0.1:$sshd_port: $(tail -n 3 "$folder/sshd.log")"
    return 1
  }
}

# sftp_server_pids: the sftp-server processes that serve this sshd's clients, one per line.
sftp_server_pids() {
  local pid
  for pid in $(pgrep -x sftp-server); do
    # sshd forks a process per connection; its sftp-server is a descendant of $sshd_pid.
    local ancestor=$pid
    while [ "$ancestor" -gt 1 ]; do
      ancestor=$(awk '{ print $4 }' "/proc/$ancestor/stat" 2>/dev/null) || break
      if [ "$ancestor" = "$sshd_pid" ]; then
        echo "$pid"
        break
      fi
    done
  done
}

# mount_sshfs REMOTE_FOLDER MOUNTPOINT [sshfs options...]: the folder of this machine, served by start_sshd's
# server, mounted with sshfs. Sets $sshfs_pid, the process that keeps the mount alive (killing it leaves the
# mount dead: "Transport endpoint is not connected").
mount_sshfs() {
  local remote=$1 place=$2
  shift 2
  mkdir -p "$remote" "$place"
  sshfs -f -p "$sshd_port" -o IdentityFile="$ssh_key" -o StrictHostKeyChecking=no \
    -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR -o BatchMode=yes "$@" "root@127.0.0.1:$remote" "$place" &
  sshfs_pid=$!
  remote_pids+=("$sshfs_pid")
  set_up+=("mount $place")
  remote_wait 20 mountpoint -q "$place" || {
    echo "sshfs could not mount root@127.0.0.1:$remote at $place"
    return 1
  }
}

# start_ftp FOLDER: an FTP server (pyftpdlib) on 127.0.0.1 serving FOLDER, writable, for user "kwpages" with
# password "kwpages". Sets $ftp_port and $ftp_pid.
start_ftp() {
  local folder=$1
  mkdir -p "$folder"
  free_port
  ftp_port=$port
  /usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p "$ftp_port" -w -d "$folder" -u kwpages -P kwpages \
    >/dev/null 2>&1 &
  ftp_pid=$!
  remote_pids+=("$ftp_pid")
  remote_wait 10 port_open "$ftp_port" || {
    echo "the FTP server did not start on 127.0.0.1:$ftp_port"
    return 1
  }
}

# mount_rclone KIND REMOTE_FOLDER MOUNTPOINT [rclone mount options...]: KIND sftp (start_sshd's server) or ftp
# (start_ftp's), its folder mounted with rclone mount. For ftp, REMOTE_FOLDER is relative to the FTP
# server's folder. Sets $rclone_pid.
mount_rclone() {
  local kind=$1 remote=$2 place=$3
  shift 3
  local backend
  case $kind in
    sftp) backend=":sftp,host=127.0.0.1,port=$sshd_port,user=root,key_file='$ssh_key':$remote" ;;
    ftp) backend=":ftp,host=127.0.0.1,port=$ftp_port,user=kwpages,pass='$(rclone obscure kwpages)':$remote" ;;
    *)
      echo "mount_rclone: unknown kind $kind"
      return 1
      ;;
  esac
  mkdir -p "$place"
  rclone mount --config /dev/null --log-level ERROR "$@" "$backend" "$place" &
  rclone_pid=$!
  remote_pids+=("$rclone_pid")
  set_up+=("mount $place")
  remote_wait 20 mountpoint -q "$place" || {
    echo "rclone could not mount $kind $remote at $place"
    return 1
  }
}

# stop_remote_servers: ends every server and mount process started here (after release_mounts), stopped
# ones included.
stop_remote_servers() {
  local pid
  for pid in $(sftp_server_pids); do
    kill -CONT "$pid" 2>/dev/null
  done
  for pid in "${remote_pids[@]}"; do
    kill -CONT "$pid" 2>/dev/null
    kill -TERM "$pid" 2>/dev/null
  done
  for pid in "${remote_pids[@]}"; do
    remote_wait 5 eval "! kill -0 $pid 2>/dev/null" || kill -KILL "$pid" 2>/dev/null
  done
  remote_pids=()
}

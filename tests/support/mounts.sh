# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# File systems mounted for a test, and taken down again: a slow store (tests/tools/slow_store), removable
# media (exFAT and FAT, through FUSE or the kernel's own drivers) and a slow disk whose flush really waits.
# All of them need root. Sourced; a script calls release_mounts before it removes its scratch folder.
#
# Each mount_* function prints nothing and returns 0 once the file system is mounted; otherwise it prints
# why on standard output and returns non-zero. None may run in a subshell ($(...)), which would forget what
# to take down.

# What to take down, in the order it was set up: "mount PLACE" or "loop DEVICE".
set_up=()

# skip_unless_root WHAT: ends the script with status 77 (ctest's skip) when it does not run as root.
skip_unless_root() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: $1 needs root (mounts, loop devices); ./dev test runs it as root"
    exit 77
  fi
}

# skip_unless_commands COMMAND...: ends the script with status 77 when one of them is missing.
skip_unless_commands() {
  local command
  for command in "$@"; do
    if ! command -v "$command" >/dev/null; then
      echo "SKIP: $command is missing (./dev installs it)"
      exit 77
    fi
  done
}

# Unmounts everything mounted here and frees the loop devices, the last first.
release_mounts() {
  local i kind what
  for ((i = ${#set_up[@]} - 1; i >= 0; i--)); do
    read -r kind what <<<"${set_up[i]}"
    case $kind in
      mount) umount "$what" 2>/dev/null || umount -l "$what" 2>/dev/null ;;
      loop) losetup -d "$what" 2>/dev/null ;;
    esac
  done
  set_up=()
}

# attach_image IMAGE: attaches the image file to a free loop device, named then by $device. (Not to be called
# in a subshell, which would forget to free it.)
attach_image() {
  device=$(losetup --find --show "$1") || return 1
  set_up+=("loop $device")
}

# mount_slow_store BACKING MOUNTPOINT [slow_store options...]: BACKING served at MOUNTPOINT through the slow
# store named by $slow_store.
mount_slow_store() {
  local backing=$1 place=$2
  shift 2
  mkdir -p "$backing" "$place"
  "$slow_store" "$@" "$backing" "$place" || {
    echo "the slow store could not be mounted at $place"
    return 1
  }
  set_up+=("mount $place")
}

# mount_exfat_fuse IMAGE MOUNTPOINT MEGABYTES: a new exFAT file system through FUSE (exfat-fuse), as a USB
# stick is mounted on a system without the kernel's driver.
mount_exfat_fuse() {
    command -v mkfs.exfat >/dev/null && command -v mount.exfat-fuse >/dev/null || {
    echo "exfatprogs or exfat-fuse is missing"
    return 1
  }
  truncate -s "${3}M" "$1" && mkfs.exfat "$1" >/dev/null || return 1
  attach_image "$1" || return 1
  mkdir -p "$2"
  mount.exfat-fuse "$device" "$2" 2>/dev/null || {
    echo "exfat-fuse could not mount $device"
    return 1
  }
  set_up+=("mount $2")
}

# mount_fat_fuse IMAGE MOUNTPOINT MEGABYTES: a new FAT file system through FUSE (fusefat, writing).
mount_fat_fuse() {
  command -v mkfs.vfat >/dev/null && command -v fusefat >/dev/null || {
    echo "dosfstools or fusefat is missing"
    return 1
  }
  truncate -s "${3}M" "$1" && mkfs.vfat "$1" >/dev/null || return 1
  mkdir -p "$2"
  fusefat -o rw+ "$1" "$2" >/dev/null 2>&1 || {
    echo "fusefat could not mount $1"
    return 1
  }
  set_up+=("mount $2")
}

# kernel_has TYPE: whether the running kernel has that file system, loading its module if need be.
kernel_has() {
  grep -qw "$1" /proc/filesystems && return 0
  modprobe -q "$1" 2>/dev/null && grep -qw "$1" /proc/filesystems
}

# mount_kernel TYPE IMAGE MOUNTPOINT MEGABYTES: exfat or vfat through the kernel's own driver.
mount_kernel() {
  local type=$1
  kernel_has "$type" || {
    echo "this kernel has no $type driver (not in /proc/filesystems, and no module to load)"
    return 1
  }
  truncate -s "${4}M" "$2" || return 1
  case $type in
    exfat) mkfs.exfat "$2" >/dev/null ;;
    vfat) mkfs.vfat "$2" >/dev/null ;;
  esac || return 1
  attach_image "$2" || return 1
  mkdir -p "$3"
  mount -t "$type" "$device" "$3" || {
    echo "the kernel's $type driver could not mount $device"
    return 1
  }
  set_up+=("mount $3")
}

# mount_slow_disk FOLDER MOUNTPOINT MEGABYTES [slow_store options...]: an ext4 file system at MOUNTPOINT on a
# loop device whose image file lives on a slow store in FOLDER. Writing pages into it is as fast as into any
# cache, but flushing it (syncfs) waits while the loop device hands the blocks over to the slow store: a FUSE
# file system's own flush returns at once, and this kernel has no dm-delay.
mount_slow_disk() {
  local folder=$1 place=$2 megabytes=$3
  shift 3
  mkdir -p "$folder/backing"
  # Made beside the store, where writing is fast.
  truncate -s "${megabytes}M" "$folder/backing/disk.img" && mkfs.ext4 -q "$folder/backing/disk.img" || return 1
  mount_slow_store "$folder/backing" "$folder/store" "$@" || return 1
  attach_image "$folder/store/disk.img" || return 1
  mkdir -p "$place"
  mount -t ext4 "$device" "$place" || {
    echo "ext4 on $device could not be mounted"
    return 1
  }
  set_up+=("mount $place")
}

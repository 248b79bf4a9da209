# Sourced by scripts/build, scripts/test and scripts/sanitize: the number of jobs to build and test with, for
# machines shared with others. `-j N`, `-jN`, `--jobs N` or `--jobs=N` among the arguments, else $JOBS; none
# given: every core.
# Sets `jobs` (empty when none was given) and `arguments` (the arguments without the job count).
take_job_count() {
  jobs=${JOBS:-}
  arguments=()
  while [ $# -gt 0 ]; do
    case "$1" in
      -j|--jobs)
        if [ $# -lt 2 ]; then
          echo "$(basename "$0"): $1 needs a number of jobs, as in $1 4" >&2
          exit 2
        fi
        jobs=$2
        shift 2 ;;
      -j*) jobs=${1#-j}; shift ;;
      --jobs=*) jobs=${1#--jobs=}; shift ;;
      *) arguments+=("$1"); shift ;;
    esac
  done
  if [ -n "$jobs" ] && ! [[ "$jobs" =~ ^[1-9][0-9]{0,3}$ ]]; then
    echo "$(basename "$0"): the number of jobs is a whole number from 1 to 9999, not \"$jobs\"" >&2
    exit 2
  fi
}

# Shared by the process-level test scripts: count checks and name failures.
# Source it, call `check NAME COMMAND...` for each check, end with `summary`.
passed=0
failed=0

check() {  # name, condition...
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name"
  fi
}

summary() {
  echo "$passed passed, $failed failed"
  test $failed -eq 0
}

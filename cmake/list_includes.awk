# Reads the preprocessor's output with the directives kept (-E -dI) and writes, for each include directive of
# the file itself (not of the headers it reaches), the header as the compiler spelt it once macros, comments and
# continued lines are resolved, a tab, and the file it opened (empty when it opened none, as for a header
# already included).
function flush() {
  if (pending != "") print pending "\t"
  pending = ""
}
/^# [0-9]+ "/ {
  entering = ($0 ~ /" 1( [0-9])*$/)
  leaving = ($0 ~ /" 2( [0-9])*$/)
  if (entering) {
    if (depth == 0 && pending != "") {
      path = $0
      sub(/^# [0-9]+ "/, "", path)
      sub(/"( [0-9])*$/, "", path)
      print pending "\t" path
      pending = ""
    }
    depth++
  } else if (leaving) {
    depth--
  }
  next
}
depth == 0 && /^#[ \t]*(include|include_next|import)[ \t]/ {
  flush()
  pending = $0
  sub(/^#[ \t]*(include|include_next|import)[ \t]*/, "", pending)
  sub(/[ \t]+$/, "", pending)
}
END { flush() }

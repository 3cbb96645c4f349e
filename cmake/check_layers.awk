# The layers' check itself, run by cmake/CheckLayers.cmake:
#   awk -v src=<src folder> -v build=<build folder> [-v declarations=0] -f check_layers.awk <manifest>
#       <dependency list> <sources>
# The manifest says, per library: its kind (headless or ui), the folders of src/ it owns, the libraries it
# links (itself and all below it), its feature and side, and what the feature declares. The dependency list
# holds "library<TAB>dependency file" for each compile kept by cmake/keep_depfile.sh: every file the compile
# opened, in the order it opened them. The sources list is every source of src/ (for their length).
# With declarations=0 (a check of some libraries only), what each feature declares is not judged: that needs
# all its sides. Prints one line per fault, each naming the file that holds it; nothing when every source keeps
# to its layer.

function normalized(path,    parts, n, i, out, k, stack) {
  if (path !~ /^\//)
    path = build "/" path
  n = split(path, parts, "/")
  k = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "" || parts[i] == ".")
      continue
    if (parts[i] == "..") {
      if (k > 0)
        k--
      continue
    }
    stack[++k] = parts[i]
  }
  out = ""
  for (i = 1; i <= k; i++)
    out = out "/" stack[i]
  return out
}

function relative(path) {
  return index(path, src "/") == 1 ? substr(path, length(src) + 2) : ""
}

# The library whose folders hold `rel` (relative to src), or "" when none does.
function owner(rel,    i, best, bestLength) {
  if (rel in ownerOf)
    return ownerOf[rel]
  best = ""
  bestLength = 0
  for (i = 1; i <= dirCount; i++) {
    if ((rel == dirs[i] || index(rel, dirs[i] "/") == 1) && length(dirs[i]) > bestLength) {
      best = dirOwner[i]
      bestLength = length(dirs[i])
    }
  }
  ownerOf[rel] = best
  return best
}

function widgetHeader(path) {
  return match(path, /\/(Qt[A-Za-z0-9]*Widgets|QtPrintSupport|QtCharts)\//) ? substr(path, RSTART + 1) : ""
}

function featureOf(library,    name) {
  if (library !~ /^feature_/)
    return ""
  name = substr(library, 9)
  sub(/_ui$/, "", name)
  return name
}

# A fault found in a dependency file: named, once every source is read, after the files of src/ that include
# `path` themselves, whichever library they belong to (else after the last file of src/ opened before it).
function pending(library, path, fallback, text) {
  crossed[library, path] = 1
  pendingCount++
  pendingLibrary[pendingCount] = library
  pendingPath[pendingCount] = path
  pendingFallback[pendingCount] = fallback
  pendingText[pendingCount] = text
}

function fault(culprit, text) {
  if ((culprit, text) in reported)
    return
  reported[culprit, text] = 1
  faults[++faultCount] = "  " culprit ": " text
}

# What is wrong with `library` reaching `header` of the feature library `used`; "" when it declares it.
function featureMessage(library, header, used,    usedFeature) {
  usedFeature = featureOf(used)
  if (used ~ /_ui$/) {
    if (!((library, used) in declares))
      return header " is a screen of the feature " usedFeature ", which " feature[library] " does not declare (" used ")"
  } else if (!((library, used) in declares) && !((library, used "_ui") in declares)) {
    return header " belongs to the feature " usedFeature ", which " feature[library] " does not declare (" used ")"
  }
  return ""
}

BEGIN { FS = "\t" }

# The manifest.
FILENAME == ARGV[1] {
  if ($1 == "library") {
    kind[$2] = $3
    n = split($4, owned, ";")
    for (i = 1; i <= n; i++)
      if (owned[i] != "") {
        dirs[++dirCount] = owned[i]
        dirOwner[dirCount] = $2
      }
    n = split($5, links, ";")
    for (i = 1; i <= n; i++)
      allowed[$2, links[i]] = 1
    feature[$2] = $6
    side[$2] = $7
    n = split($8, declared, ";")
    for (i = 1; i <= n; i++)
      if (declared[i] != "")
        declares[$2, declared[i]] = 1
  } else if ($1 == "feature") {
    features[$2] = 1
    dependsOf[$2] = $3
    uiDependsOf[$2] = $4
  }
  next
}

# The dependency files, each read whole.
FILENAME == ARGV[2] {
  library = $1
  text = ""
  while ((getline line < $2) > 0)
    text = text " " line
  close($2)
  gsub(/\\ /, "\001", text)
  gsub(/\\/, " ", text)
  n = split(text, tokens, /[ \t]+/)
  culprit = ""
  compiled[library] = 1
  for (i = 1; i <= n; i++) {
    token = tokens[i]
    if (token == "" || token ~ /:$/)
      continue
    gsub("\001", " ", token)
    path = normalized(token)
    reached[library, path] = 1
    rel = relative(path)
    if (rel == "") {
      header = widgetHeader(path)
      if (header != "" && kind[library] == "headless")
        pending(library, path, culprit != "" ? culprit : token, header " is a widget, design or screen header in headless code")
      continue
    }
    if (!(rel in srcFile)) {
      srcFile[rel] = 1
      srcFiles[++srcCount] = rel
    }
    used = owner(rel)
    if (used == library) {
      culprit = rel
      if (!((library, rel) in read)) {
        read[library, rel] = 1
        ownFiles[++ownCount] = library SUBSEP rel
      }
      continue
    }
    where = culprit != "" ? culprit : rel
    culprit = rel
    if (used == "")
      pending(library, path, where, rel " belongs to no library")
    else if (kind[library] == "headless" && kind[used] == "ui")
      pending(library, path, where, rel " is a widget, design or screen header in headless code")
    else if (!((library, used) in allowed)) {
      if (featureOf(used) == "")
        pending(library, path, where, rel " belongs to " used ", which " library " does not link")
      else if (feature[library] == "")
        pending(library, path, where, rel " belongs to the feature " featureOf(used) ", which no kit may use")
      else
        pending(library, path, where, featureMessage(library, rel, used))
    }
  }
  next
}

# The sources of src/: their length, and each header of code below the screens compiled in its own library.
{
  lines = 0
  while ((getline line < $1) > 0)
    lines++
  close($1)
  path = normalized($1)
  rel = relative(path)
  if (lines > 1000)
    fault(rel, lines " lines, more than 1000")
  library = owner(rel)
  if (rel ~ /\.h$/ && library in compiled && kind[library] == "headless" && !((library, path) in reached))
    fault(rel, "no compile of " library " opens it: what it includes is never judged as code below the screens")
}

# Whether `line` is an include written out; then what it names in spelledName, and its closing delimiter (a quote or
# ">") in spelledQuote.
function includeOn(line,    spelt) {
  if (!match(line, /^[ \t]*#[ \t]*(include|include_next|import)[ \t]*[<"][^>"]+[>"]/))
    return 0
  spelt = substr(line, RSTART, RLENGTH)
  spelledQuote = substr(spelt, length(spelt), 1)
  sub(/^[^<"]*[<"]/, "", spelt)
  sub(/[>"]$/, "", spelt)
  spelledName = spelt
  return 1
}

# The file of src/ that the include `spelt` (written in the file `rel` of src/, closed by `quote`) opened in a
# compile of `library`, as the compiler looks for it; "" when it opened none there.
function resolved(library, rel, quote, spelt,    here, candidate) {
  if (quote == "\"") {
    here = rel
    sub(/\/[^\/]*$/, "", here)
    candidate = normalized(src "/" here "/" spelt)
    if ((library, candidate) in reached)
      return candidate
  }
  candidate = normalized(src "/" spelt)
  return ((library, candidate) in reached) ? candidate : ""
}

# The files of src/ that include `path` themselves in the compiles of `library`, into `found`; how many.
function includersOf(library, path, found,    last, entries, n, i, count, parts, opened) {
  last = path
  sub(/.*\//, "", last)
  if (!(last in spelledAs))
    return 0
  n = split(spelledAs[last], entries, SUBSEP)
  count = 0
  for (i = 2; i <= n; i++) {
    split(entries[i], parts, "\t")
    if (!((library, src "/" parts[1]) in reached))
      continue
    opened = resolved(library, parts[1], parts[2], parts[3])
    if (opened == path || (opened == "" && substr(path, length(path) - length(parts[3])) == "/" parts[3]))
      found[++count] = parts[1]
  }
  return count
}

END {
  # The includes written in each file of src/ that a compile opened: by file, and by the last part of the name
  # they give.
  for (k = 1; k <= srcCount; k++) {
    rel = srcFiles[k]
    file = src "/" rel
    while ((getline line < file) > 0) {
      if (!includeOn(line))
        continue
      includesOf[rel] = includesOf[rel] SUBSEP spelledQuote "\t" spelledName
      last = spelledName
      sub(/.*\//, "", last)
      spelledAs[last] = spelledAs[last] SUBSEP rel "\t" spelledQuote "\t" spelledName
    }
    close(file)
  }
  # Each library's own files: what they include themselves, as the compile found it, for the features they name.
  for (k = 1; k <= ownCount; k++) {
    split(ownFiles[k], pair, SUBSEP)
    library = pair[1]
    rel = pair[2]
    if (feature[library] == "")
      continue
    n = split(includesOf[rel], entries, SUBSEP)
    for (i = 2; i <= n; i++) {
      split(entries[i], parts, "\t")
      found = resolved(library, rel, parts[1], parts[2])
      if (found == "")
        continue
      used = owner(relative(found))
      if (used == "" || featureOf(used) == "" || featureOf(used) == feature[library])
        continue
      usedBy[feature[library], side[library], used] = 1
      message = featureMessage(library, relative(found), used)
      if (message != "")
        fault(rel, message)
    }
  }
  # Each fault found in a compile, named after the files that include what crosses the line. What a file of
  # another library that crossed it includes in turn adds no line: that file is named already, and is sound where
  # it belongs.
  for (k = 1; k <= pendingCount; k++) {
    library = pendingLibrary[k]
    split("", includers)
    n = includersOf(library, pendingPath[k], includers)
    for (j = 1; j <= n; j++) {
      if (((library, src "/" includers[j]) in crossed) && owner(includers[j]) != "")
        continue
      fault(includers[j], pendingText[k])
      named[library, includers[j]] = 1
    }
    if (n == 0)
      unnamed[++unnamedCount] = k
  }
  # The others (an include spelt through a macro), after the last file of src/ opened before them; a header
  # outside src/ reached only through one already named (Qt's own headers behind <QLabel>) adds no line.
  for (j = 1; j <= unnamedCount; j++) {
    k = unnamed[j]
    if (relative(pendingPath[k]) == "" && ((pendingLibrary[k], pendingFallback[k]) in named))
      continue
    fault(pendingFallback[k], pendingText[k])
  }
  # What each feature declares, each use seen where it is declared for.
  for (name in features) {
    if (declarations == "0")
      break
    n = split(dependsOf[name], declared, ";")
    for (i = 1; i <= n; i++) {
      d = declared[i]
      if (d !~ /^feature_/ || ((name, "data", d) in usedBy))
        continue
      if ((name, "screens", d) in usedBy)
        fault("features/" name, "declares " d " in DEPENDS, which only its screens include (UI_DEPENDS)")
      else
        fault("features/" name, "declares " d " in DEPENDS, which nothing of it includes")
    }
    n = split(uiDependsOf[name], declared, ";")
    for (i = 1; i <= n; i++) {
      d = declared[i]
      if (d ~ /^feature_/ && !((name, "screens", d) in usedBy))
        fault("features/" name, "declares " d " in UI_DEPENDS, which none of its screens include")
    }
  }
  for (k = 1; k <= faultCount; k++)
    print faults[k]
  exit (faultCount > 0)
}

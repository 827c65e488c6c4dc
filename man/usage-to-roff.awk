# usage-to-roff.awk: a tool's usage text as the body of its section of the manual page.
# An option line ("-name args<TAB>text") becomes a tagged paragraph, indented lines after it
# continue its text, the usage line keeps its own breaks, any other line stays a line.

function escape(text) {
  gsub(/\\/, "\\e", text)
  gsub(/-/, "\\-", text)
  return text
}

# Text at the start of an output line must not read as a request.
function line(text) {
  if (text ~ /^[.']/) text = "\\&" text
  print text
}

function trim(text) {
  sub(/^[ \t]+/, "", text)
  sub(/[ \t]+$/, "", text)
  return text
}

{ sub(/\r$/, "") }

/^[ \t]*$/ { next }

tolower($0) ~ /^usage:/ {
  text = escape(trim(substr($0, 7)))
  # Runs of bracketed options may break between brackets.
  gsub(/\]\[/, "]\\:[", text)
  print ".PP"
  line("\\fBusage:\\fR " text)
  print ".br"
  state = "usage"
  next
}

/^-[A-Za-z]/ {
  if (index($0, "\t")) {
    term = substr($0, 1, index($0, "\t") - 1)
    rest = substr($0, index($0, "\t") + 1)
  } else {
    term = $1
    rest = substr($0, length($1) + 1)
  }
  print ".TP"
  line("\\fB" escape(trim(term)) "\\fR")
  if (trim(rest) != "") line(escape(trim(rest)))
  state = "option"
  next
}

/^[ \t]/ && state == "option" {
  line(escape(trim($0)))
  next
}

{
  if (state != "text") print ".PP"
  line(escape(trim($0)))
  print ".br"
  state = "text"
}

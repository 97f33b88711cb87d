# Reduces clang's record and vftable dumps (-fdump-record-layouts,
# -fdump-vtable-layouts, Visual C++ ABI, no RTTI) to one line per fact, for
# the records named in the table file (first file argument):
#   size RECORD BYTES
#   field RECORD OFFSET TYPE NAME     (direct members and bases)
#   slot CLASS INDEX METHOD(PARAMS)   (the final overrider of each slot)
FNR == NR {
    if ($1 == "size" || $1 == "slot") want[$2] = 1
    next
}
/^\*\*\* Dumping AST Record Layout/ { inrec = 1; name = ""; next }
inrec && name == "" && /\|/ {
    name = $0
    sub(/^[^|]*\| /, "", name)
    sub(/^(class|struct|union) /, "", name)
    next
}
inrec && /\[sizeof=/ {
    s = $0
    sub(/.*\[sizeof=/, "", s)
    sub(/,.*/, "", s)
    if (want[name]) print "size", name, s
    inrec = 0
    next
}
inrec && want[name] && /^ *[0-9]+ \|   [^ ]/ {
    off = $1
    m = $0
    sub(/^[^|]*\|   /, "", m)
    gsub(/\((anonymous|unnamed) at [^)]*\)/, "(anonymous)", m)
    sub(/ +$/, "", m)
    print "field", name, off, m
    next
}
/^VFTable indices for / { invt = 0; next }
/^VFTable for / {
    n = split($0, q, "'")
    cls = q[n - 1]
    invt = 1
    next
}
invt && /^ *[0-9]+ \| / {
    idx = $1
    e = $0
    sub(/^[^|]*\| /, "", e)
    if (match(e, /[~A-Za-z_][A-Za-z_0-9]*\(/)) e = substr(e, RSTART)
    if (want[cls]) print "slot", cls, idx, e
    next
}
/^$/ { invt = 0 }

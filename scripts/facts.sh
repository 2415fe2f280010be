# Sourced by the scripts after they cd to the checkout: the show's fixed facts, read from
# demo33/facts.h where they are written once. Sets archive (the picture archive's file name),
# module (the music's) and sample_rate (Hz).
fact() { sed -n "s/^inline constexpr [a-z0-9_:]* $1\(\[\]\)\{0,1\} = \"\{0,1\}\([^\";]*\)\"\{0,1\};.*/\2/p" demo33/facts.h; }
archive=$(fact kArchiveName)
module=$(fact kModuleName)
sample_rate=$(fact kSampleRate)
if [ -z "$archive" ] || [ -z "$module" ] || [ -z "$sample_rate" ]; then
    echo "facts.sh: cannot read the data files' names and the sample rate from demo33/facts.h" >&2
    exit 1
fi

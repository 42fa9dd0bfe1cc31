// Spelling checked as the user types, against the editor's own cost of a keystroke. Program and
// baseline run alternately, one of each per round, so that a change of the machine's load touches
// both sides of a round alike; each case reports both medians and the median of the rounds'
// ratios.
//
//   keystroke:       one letter typed into a 300-word dream and shown, with spelling and the
//                    live symbol marks on, against the same keystroke with both off
//   keystroke_pass:  the spelling marks' own pass over the paragraph the keystroke changed (the
//                    words checked), against the same keystroke with both off
//
// The dream is the dict50000 fixture's entry 1: sentences of everyday English words with a few
// invented symbol words among them (50,000 keywords). The invented words are misspelled to the
// American English dictionary, so those symbols carry both marks; so may the word the typed letter
// lengthens.

#include "BenchSupport.h"

#include "spelling/Spelling.h"
#include "spelling/SpellingMarks.h"

#include <QTextEdit>

namespace {

// The whole keystroke with spelling and the symbol marks on, against it with both off.
void keystrokeWhole(benchmark::State& state)
{
    KeystrokeWindows windows(true);
    Bench::paired(
        state, [&] { return keystroke(windows.on.editor()); },
        [&] { return keystroke(windows.off.editor()); });
}

// The spelling marks' own pass over the changed paragraph, against the keystroke with both off.
void keystrokePass(benchmark::State& state)
{
    KeystrokeWindows windows(true);
    const SpellingMarks marks(*windows.on.child<Spelling>("spelling"));
    state.counters["misspelled"] = double(markPassVersusKeystroke(state, windows, marks));
}

} // namespace

int main(int argc, char* argv[])
{
    using benchmark::RegisterBenchmark;
    Bench::pairedRounds(RegisterBenchmark("spelling_keystroke", keystrokeWhole), 41);
    Bench::pairedRounds(RegisterBenchmark("spelling_keystroke_pass", keystrokePass), 41);
    return Bench::run(argc, argv);
}

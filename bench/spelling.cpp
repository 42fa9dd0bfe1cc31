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

#include <QTextBlock>
#include <QTextEdit>

namespace {

// The whole keystroke with spelling and the symbol marks on, against it with both off.
void keystroke(benchmark::State& state)
{
    KeystrokeWindows windows(true);
    const auto typed = [](ShownEntry& shown) {
        QTextEdit& editor = shown.editor();
        placeCaret(editor);
        const double seconds = typeLetter(editor);
        takeLetterBack(editor);
        return seconds;
    };
    Bench::paired(
        state, [&] { return typed(windows.on); }, [&] { return typed(windows.off); });
}

// The spelling marks' own pass over the changed paragraph, against the keystroke with both off.
void keystrokePass(benchmark::State& state)
{
    KeystrokeWindows windows(true);
    const SpellingMarks marks(*windows.on.child<Spelling>("spelling"));
    std::size_t found = 0;
    const Bench::TimedRun program = [&] {
        QTextEdit& editor = windows.on.editor();
        const QTextBlock paragraph = placeCaret(editor);
        typeLetter(editor);
        const QString text = editor.document()->findBlock(paragraph.position()).text();
        std::vector<TextMark> made;
        const Bench::Stopwatch stopwatch;
        marks.mark(text, made);
        const double seconds = stopwatch.seconds();
        found = made.size();
        takeLetterBack(editor);
        return seconds;
    };
    const Bench::TimedRun baseline = [&] {
        QTextEdit& editor = windows.off.editor();
        placeCaret(editor);
        const double seconds = typeLetter(editor);
        takeLetterBack(editor);
        return seconds;
    };
    Bench::paired(state, program, baseline);
    state.counters["misspelled"] = double(found);
}

} // namespace

int main(int argc, char* argv[])
{
    using benchmark::RegisterBenchmark;
    Bench::pairedRounds(RegisterBenchmark("spelling_keystroke", keystroke), 41);
    Bench::pairedRounds(RegisterBenchmark("spelling_keystroke_pass", keystrokePass), 41);
    return Bench::run(argc, argv);
}

// Keeping the draft of a dream being typed: what the window's thread waits for when the draft is
// handed to the writer's thread, against writing it on the window's thread, where every save
// waits for the disk's syncs. Program and baseline run alternately, round by round
// (Bench::paired).

#include "BenchSupport.h"

#include "archive/DraftStore.h"
#include "archive/DraftWriter.h"

namespace {

// A dream of 300 words, different in each round as typing makes it.
Draft draftOf300Words(qint64 round)
{
    QStringList words;
    for (int i = 0; i < 300; ++i)
        words.append(QStringLiteral("word%1").arg((i * 7919 + round) % 1000));
    return Draft{std::nullopt, QStringLiteral("Dream %1").arg(round), words.join(QLatin1Char(' ')),
                 QDate(2026, 12, 12), true};
}

// The program: the draft handed to the writer; the write itself runs in its own thread, waited
// for outside the timed part so that each round starts with nothing queued. The baseline: the
// same write on the window's thread.
void handOffVersusInPlace(benchmark::State& state)
{
    DraftWriter writer(Bench::scratchFolder(QStringLiteral("drafts-handoff")));
    writer.save(draftOf300Words(0));
    writer.flush();
    DraftStore store(Bench::scratchFolder(QStringLiteral("drafts-inplace")));
    store.save(draftOf300Words(0));
    qint64 round = 0;
    Bench::paired(
        state,
        [&] {
            const Draft draft = draftOf300Words(++round);
            const Bench::Stopwatch stopwatch;
            writer.save(draft);
            const double seconds = stopwatch.seconds();
            writer.flush();
            return seconds;
        },
        [&] {
            const Draft draft = draftOf300Words(++round);
            const Bench::Stopwatch stopwatch;
            store.save(draft);
            return stopwatch.seconds();
        });
}

} // namespace

int main(int argc, char* argv[])
{
    using benchmark::RegisterBenchmark;
    Bench::pairedRounds(RegisterBenchmark("drafts_vs_inplace", handOffVersusInPlace), 41);
    return Bench::run(argc, argv);
}

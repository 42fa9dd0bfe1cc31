// Test helper: keeps replacing the draft in a folder until it is killed.
//   draft_probe <folder>
// Draft n has the name "Draft n" and a text of many pages made from n; after each save is
// complete the probe prints n on a line of its own.
#include "archive/DraftStore.h"
#include "data/DbError.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: draft_probe <folder>\n", stderr);
        return 2;
    }
    QTextStream out(stdout);
    try {
        DraftStore store(QString::fromLocal8Bit(argv[1]));
        for (qint64 n = 1;; ++n) {
            store.save(Draft{n, QStringLiteral("Draft %1").arg(n),
                             QStringLiteral("%1 ").arg(n).repeated(4000), QDate(2020, 1, 1),
                             n % 2 == 0});
            out << n << Qt::endl;
        }
    } catch (const DbError& error) {
        out << "failed: " << error.message() << Qt::endl;
        return 1;
    }
}

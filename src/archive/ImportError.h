#pragma once

#include <QString>

#include <stdexcept>
#include <vector>

// What is wrong with the files of an import, each problem with its file and line, so the user can
// find it in a text editor. Nothing was imported when this is thrown.
class ImportError : public std::runtime_error {
public:
    struct Problem {
        QString file;
        int line = 0; // 0 when the problem is not on one line (the file cannot be read)
        QString reason;
    };

    explicit ImportError(std::vector<Problem> problems);
    ImportError(const QString& file, int line, const QString& reason);

    const std::vector<Problem>& problems() const { return m_problems; }
    // One line per problem, at most `shown` of them, then how many more there are:
    // ""/home/me/journal.json", line 12: the entry's date 2024-02-30 is not a day of the calendar."
    QString message(std::size_t shown = 10) const;

private:
    std::vector<Problem> m_problems;
};

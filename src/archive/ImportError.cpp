/*
 * ImportError carries a list of problems. Its what() text is the first problem's description, and
 * message lists up to `shown` problems, one per line.
 */
#include "archive/ImportError.h"

#include <QStringList>

namespace {

QString describe(const ImportError::Problem& problem)
{
    // A line of zero or less means the problem has no line number, giving "\"file\": reason".
    if (problem.line <= 0)
        return QStringLiteral("\"%1\": %2").arg(problem.file, problem.reason);
    return QStringLiteral("\"%1\", line %2: %3")
        .arg(problem.file)
        .arg(problem.line)
        .arg(problem.reason);
}

std::string firstOf(const std::vector<ImportError::Problem>& problems)
{
    // An empty list still gives what() a generic text.
    return problems.empty() ? std::string("The import failed")
                            : describe(problems.front()).toStdString();
}

} // namespace

ImportError::ImportError(std::vector<Problem> problems)
    : std::runtime_error(firstOf(problems))
    , m_problems(std::move(problems))
{}

ImportError::ImportError(const QString& file, int line, const QString& reason)
    : ImportError(std::vector<Problem>{{file, line, reason}})
{}

QString ImportError::message(std::size_t shown) const
{
    QStringList lines;
    // For example, 5 problems with shown 3 give three lines plus "… and 2 more.". With shown 0,
    // only that last line remains.
    for (std::size_t i = 0; i < m_problems.size() && i < shown; ++i)
        lines.append(describe(m_problems[i]));
    if (m_problems.size() > shown)
        lines.append(QStringLiteral("… and %1 more.").arg(m_problems.size() - shown));
    return lines.join(QLatin1Char('\n'));
}

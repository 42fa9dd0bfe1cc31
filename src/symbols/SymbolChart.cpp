/*
 * Two month pickers and a chart view. A change in either picker emits rangeChanged, except while
 * setRange moves them, and the owner answers with show or showNothing. show builds a new QChart on
 * each call, with a category axis of month numbers, a count axis and one coloured line per symbol.
 * showChart swaps that chart into the view and deletes the one shown before. Every chart takes its
 * light or dark theme from the widget's palette at the time it is made.
 */
#include "symbols/SymbolChart.h"

#include "symbols/SymbolDictionary.h"
#include "widgets/Named.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <memory>

namespace {

QDate monthOf(QDate date)
{
    // Any day of a month becomes that month's first day.
    return QDate(date.year(), date.month(), 1);
}

QDateEdit* monthPicker(QWidget* parent)
{
    auto* picker = new QDateEdit(parent);
    // Only month and year can be edited; firstMonth and lastMonth drop the day when the pickers
    // are read.
    picker->setDisplayFormat(QStringLiteral("MMMM yyyy"));
    picker->setCalendarPopup(false);
    picker->setDateRange(QDate(1900, 1, 1), QDate(2999, 12, 1));
    return picker;
}

// Ten colours told apart easily, on light and dark backgrounds (the themes repeat after five).
const QColor seriesColors[] = {QColor(0x4e, 0x79, 0xa7), QColor(0xf2, 0x8e, 0x2b),
                               QColor(0xe1, 0x57, 0x59), QColor(0x76, 0xb7, 0xb2),
                               QColor(0x59, 0xa1, 0x4f), QColor(0xed, 0xc9, 0x48),
                               QColor(0xb0, 0x7a, 0xa1), QColor(0xff, 0x9d, 0xa7),
                               QColor(0x9c, 0x75, 0x5f), QColor(0xba, 0xb0, 0xac)};

// The chart follows the window's palette, dark or light.
QChart::ChartTheme themeFor(const QPalette& palette)
{
    // Lightness runs from 0 to 255, so a window colour in the darker half gets the dark theme.
    return palette.color(QPalette::Window).lightness() < 128 ? QChart::ChartThemeDark
                                                             : QChart::ChartThemeLight;
}

} // namespace

SymbolChart::SymbolChart(QWidget* parent)
    : QWidget(parent)
{
    dtpChartFrom = named(monthPicker(this), "dtpChartFrom");
    dtpChartTo = named(monthPicker(this), "dtpChartTo");
    chtSymbols = named(new QChartView(this), "chtSymbols");
    chtSymbols->setRenderHint(QPainter::Antialiasing);
    chtSymbols->setMinimumSize(320, 200);

    auto* from = new QLabel(QStringLiteral("F&rom:"), this);
    // The mnemonics in the labels move focus to the pickers through their buddies.
    from->setBuddy(dtpChartFrom);
    auto* to = new QLabel(QStringLiteral("&To:"), this);
    to->setBuddy(dtpChartTo);
    auto* range = new QHBoxLayout;
    range->addWidget(from);
    range->addWidget(dtpChartFrom);
    range->addWidget(to);
    range->addWidget(dtpChartTo);
    range->addStretch(1);
    auto* rows = new QVBoxLayout(this);
    rows->addLayout(range);
    rows->addWidget(chtSymbols, 1);

    // While setRange sets both pickers, m_quiet holds and no signal is emitted, not even once per
    // picker.
    for (QDateEdit* picker : {dtpChartFrom, dtpChartTo})
        connect(picker, &QDateEdit::dateChanged, this, [this] {
            if (!m_quiet)
                Q_EMIT rangeChanged();
        });
    // The view has a themed, untitled chart from the start.
    showNothing(QString());
}

QDate SymbolChart::firstMonth() const
{
    // The pickers may be in either order; the earlier one gives the first month.
    return monthOf(std::min(dtpChartFrom->date(), dtpChartTo->date()));
}

QDate SymbolChart::lastMonth() const
{
    return monthOf(std::max(dtpChartFrom->date(), dtpChartTo->date()));
}

void SymbolChart::setRange(QDate first, QDate last)
{
    m_quiet = true;
    dtpChartFrom->setDate(monthOf(first));
    dtpChartTo->setDate(monthOf(last));
    m_quiet = false;
}

void SymbolChart::showChart(std::unique_ptr<QChart> chart)
{
    // The view takes the new chart over and gives the one it showed back.
    const std::unique_ptr<QChart> previous(chtSymbols->chart());
    // The old chart is deleted when `previous` goes out of scope, after the view already holds the
    // new one.
    chtSymbols->setChart(chart.release());
}

void SymbolChart::showNothing(const QString& why)
{
    auto chart = std::make_unique<QChart>();
    chart->setTheme(themeFor(palette()));
    chart->setTitle(why);
    chart->legend()->hide();
    showChart(std::move(chart));
}

void SymbolChart::show(const SymbolStatistics::MonthlyTop& top, const SymbolDictionary& dictionary)
{
    if (top.symbols.empty()) {
        showNothing(QStringLiteral("No symbols in the dreams of these months."));
        return;
    }
    auto chart = std::make_unique<QChart>();
    // The axes and lines are parented to this pointer, because `chart` is moved away at the end;
    // the chart takes them with it.
    QChart* const drawn = chart.get();
    chart->setTheme(themeFor(palette()));
    chart->setTitle(top.symbols.size() == 1
                        ? QStringLiteral("The symbol of these months: dreams per month")
                        : QStringLiteral("The %1 symbols most dreamt of: dreams per month")
                              .arg(top.symbols.size()));
    chart->legend()->setAlignment(Qt::AlignRight);

    // Months by their number from the first, labelled on the month itself: up to a year, each
    // month by its name and the years under the axis; over more, six months or so with the year.
    auto* months = new QCategoryAxis(drawn);
    months->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // A single month still gets an axis from 0 to 1 rather than one of zero width.
    months->setRange(0, std::max(top.months - 1, 1));
    const QDate lastMonth = top.firstMonth.addMonths(top.months - 1);
    const bool yearly = top.months > 12;
    // Over a year the step gives about six labels: 30 months step by (30 + 5) / 6 = 5, labelled at
    // 0, 5, 10, 15, 20 and 25; 13 months step by 3, labelled at 0, 3, 6, 9 and 12.
    const int step = yearly ? (top.months + 5) / 6 : 1;
    for (int month = 0; month < top.months; month += step)
        months->append(
            QLocale().toString(top.firstMonth.addMonths(month),
                               yearly ? QStringLiteral("MMM yyyy") : QStringLiteral("MMM")),
            month);
    // Up to a year, labels carry no year, so the title gives it: the one year, or the first and
    // last months with their years when the range crosses into another year.
    if (!yearly)
        months->setTitleText(
            top.firstMonth.year() == lastMonth.year()
                ? QString::number(lastMonth.year())
                : QStringLiteral("%1 \u2013 %2")
                      .arg(QLocale().toString(top.firstMonth, QStringLiteral("MMMM yyyy")),
                           QLocale().toString(lastMonth, QStringLiteral("MMMM yyyy"))));
    auto* dreams = new QValueAxis(drawn);
    dreams->setLabelFormat(QStringLiteral("%d"));
    // Starting at 1 keeps the axis from 0 to 1 when no month has a dream.
    qint64 most = 1;
    for (const std::vector<qint64>& series : top.dreams)
        most = std::max(most, *std::max_element(series.begin(), series.end()));
    dreams->setRange(0, double(most));
    // Whole numbers of dreams on the lines across.
    dreams->setTickCount(int(std::min<qint64>(most, 8)) + 1);
    // Up to 8 dreams there is one tick per dream, so 5 gives ticks 0 to 5. Above 8 there are nine
    // ticks, and applyNiceNumbers rounds the range and ticks to round values.
    if (most > 8)
        dreams->applyNiceNumbers();
    chart->addAxis(months, Qt::AlignBottom);
    chart->addAxis(dreams, Qt::AlignLeft);

    for (std::size_t s = 0; s < top.symbols.size(); ++s) {
        auto* line = new QLineSeries(drawn);
        line->setName(dictionary.keyword(top.symbols[s]));
        line->setPointsVisible(true);
        // The eleventh symbol takes the first colour again.
        QPen pen(seriesColors[s % std::size(seriesColors)]);
        pen.setWidth(2);
        line->setPen(pen);
        for (int month = 0; month < top.months; ++month)
            line->append(month, double(top.dreams[s][std::size_t(month)]));
        chart->addSeries(line);
        // Axes are attached after addSeries, because a series must be in the chart before it can
        // be attached to the chart's axes.
        line->attachAxis(months);
        line->attachAxis(dreams);
    }
    showChart(std::move(chart));
}

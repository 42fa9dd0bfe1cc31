#include "journal/DatePicker.h"

#include "widgets/Twips.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLocale>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QtGlobal>

#include <algorithm>
#include <initializer_list>

namespace {

constexpr int firstYear = 1980;
constexpr int lastYear = 2099;
constexpr int monthCount = 12;
constexpr int dayCount = 31;

} // namespace

DatePicker::DatePicker(QDate today, QWidget* parent)
    : QWidget(parent)
    , cboMonth(new QComboBox(this))
    , cboDate(new QComboBox(this))
    , cboYear(new QComboBox(this))
{
    setObjectName(QStringLiteral("UserControl1"));
    setFixedSize(Twips::size(3195, 400));
    // Focus given to the control (a tab stop, a click on its edge) goes to its first list.
    setFocusProxy(cboMonth);

    cboMonth->setObjectName(QStringLiteral("cboMonth"));
    cboDate->setObjectName(QStringLiteral("cboDate"));
    cboYear->setObjectName(QStringLiteral("cboYear"));
    cboMonth->setGeometry(Twips::rect(0, 30, 1305, 315));
    cboDate->setGeometry(Twips::rect(1350, 30, 645, 315));
    cboYear->setGeometry(Twips::rect(2070, 30, 1095, 315));

    const QLocale locale;
    for (int month = 1; month <= monthCount; ++month)
        cboMonth->addItem(locale.standaloneMonthName(month, QLocale::LongFormat));
    for (int year = firstYear; year <= lastYear; ++year)
        cboYear->addItem(QString::number(year));
    for (int day = 1; day <= dayCount; ++day)
        cboDate->addItem(QString::number(day));
    fitMonthNames();

    // Filling a list selects its first entry; start from no selection instead so that showing
    // today below goes through the same selection changes as any later pick.
    for (QComboBox* const list : {cboMonth, cboDate, cboYear}) {
        list->setCurrentIndex(-1);
        connect(list, &QComboBox::currentIndexChanged, this, &DatePicker::onSelectionChanged);
    }

    const QDate first(firstYear, 1, 1);
    const QDate last(lastYear, 12, 31);
    const QDate shown = today.isValid() ? std::clamp(today, first, last) : first;
    cboYear->setCurrentIndex(shown.year() - firstYear);
    cboMonth->setCurrentIndex(shown.month() - 1);
    cboDate->setCurrentIndex(shown.day() - 1);
}

// The lists keep their designed widths; where the user's font would cut the longest month name
// short, the three lists use a slightly smaller size of it.
void DatePicker::fitMonthNames()
{
    QStyleOptionComboBox option;
    option.initFrom(cboMonth);
    const int room =
        cboMonth->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, cboMonth)
            .width();
    QFont font = cboMonth->font();
    const auto widest = [this](const QFont& candidate) {
        const QFontMetrics metrics(candidate);
        int width = 0;
        for (int i = 0; i < cboMonth->count(); ++i)
            width = std::max(width, metrics.horizontalAdvance(cboMonth->itemText(i)));
        return width;
    };
    if (font.pointSizeF() <= 0 || widest(font) <= room)
        return;
    while (font.pointSizeF() > 6.0 && widest(font) > room)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    for (QComboBox* const list : {cboMonth, cboDate, cboYear})
        list->setFont(font);
}

QColor DatePicker::ForeColor() const
{
    return cboDate->palette().color(QPalette::Active, QPalette::ButtonText);
}

void DatePicker::setForeColor(const QColor& color)
{
    for (QComboBox* const list : {cboMonth, cboDate, cboYear}) {
        QPalette palette = list->palette();
        // The disabled group is left alone so a disabled list still looks disabled.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Text, color);
            palette.setColor(group, QPalette::ButtonText, color);
        }
        list->setPalette(palette);
    }
}

void DatePicker::setEnabled(bool enabled)
{
    enabledFlag = enabled;
    cboDate->setEnabled(enabled);
    cboMonth->setEnabled(enabled);
    cboYear->setEnabled(enabled);
}

QDate DatePicker::Value() const
{
    // Built from the indices, not the texts, so the locale's date order and month names play no
    // part.
    return {cboYear->currentIndex() + firstYear, cboMonth->currentIndex() + 1,
            cboDate->currentIndex() + 1};
}

bool DatePicker::setValue(const QDate& date)
{
    if (!date.isValid() || date.year() < firstYear || date.year() > lastYear)
        return false;
    // The day goes last: selecting the year or month may first pull the old day back, and the
    // final day selection then shows the requested day whatever was shown before.
    cboYear->setCurrentIndex(date.year() - firstYear);
    cboMonth->setCurrentIndex(date.month() - 1);
    cboDate->setCurrentIndex(date.day() - 1);
    return true;
}

void DatePicker::setValueProperty(const QDate& date)
{
    if (!setValue(date))
        qWarning("DatePicker: \"%s\" is not a date from 1980 to 2099; the lists keep theirs",
                 qUtf8Printable(date.toString(Qt::ISODate)));
}

void DatePicker::onSelectionChanged()
{
    ClampDayToMonth();
    Q_EMIT DateChanged();
}

void DatePicker::ClampDayToMonth()
{
    // Nothing to check against while the lists are still being filled.
    if (cboMonth->currentIndex() < 0 || cboYear->currentIndex() < 0)
        return;
    const int lastDay =
        QDate(cboYear->currentIndex() + firstYear, cboMonth->currentIndex() + 1, 1).daysInMonth();
    // Re-enters onSelectionChanged for the day list, which raises DateChanged before the caller
    // raises its own.
    if (lastDay < cboDate->currentIndex() + 1)
        cboDate->setCurrentIndex(lastDay - 1);
}

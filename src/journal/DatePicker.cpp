#include "journal/DatePicker.h"

#include "platform/Clock.h"
#include "widgets/Twips.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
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
const QDate firstDate(firstYear, 1, 1);
const QDate lastDate(lastYear, 12, 31);

// The nearest date the lists can show.
QDate withinRange(QDate date)
{
    return date.isValid() ? std::clamp(date, firstDate, lastDate) : firstDate;
}

// The room the style gives a list's text when the list has the given size. The label is drawn 1
// pixel inside the edit field on either side.
QSize textRoom(const QComboBox& list, const QSize& size)
{
    QStyleOptionComboBox option;
    option.initFrom(&list);
    option.rect = QRect(QPoint(), size);
    option.editable = list.isEditable();
    option.frame = list.hasFrame();
    const QRect field = list.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, &list);
    return field.size() - QSize(2, 0);
}

// The designed size, grown just enough for the list's longest entry in its font.
QSize fittedSize(const QComboBox& list, const QSize& designed)
{
    const QFontMetrics metrics = list.fontMetrics();
    int widest = 0;
    for (int i = 0; i < list.count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(list.itemText(i)));
    const QSize text(widest, metrics.height());
    QSize size = designed;
    // The field grows as the list does; further rounds only settle a style that rounds its parts.
    for (int round = 0; round < 3; ++round) {
        const QSize room = textRoom(list, size);
        if (room.width() >= text.width() && room.height() >= text.height())
            break;
        size += (text - room).expandedTo(QSize(0, 0));
    }
    return size;
}

} // namespace

DatePicker::DatePicker(QDate today, QWidget* parent)
    : DatePicker(
          today, [today] { return today; }, parent)
{}

DatePicker::DatePicker(const Clock& clock, QWidget* parent)
    : DatePicker(
          clock.today(), [&clock] { return clock.today(); }, parent)
{}

DatePicker::DatePicker(QDate shown, std::function<QDate()> today, QWidget* parent)
    : QWidget(parent)
    , cboMonth(new QComboBox(this))
    , cboDate(new QComboBox(this))
    , cboYear(new QComboBox(this))
    , m_today(std::move(today))
{
    setObjectName(QStringLiteral("UserControl1"));
    // Focus given to the control (a tab stop, a click on its edge) goes to its first list.
    setFocusProxy(cboMonth);

    cboMonth->setObjectName(QStringLiteral("cboMonth"));
    cboDate->setObjectName(QStringLiteral("cboDate"));
    cboYear->setObjectName(QStringLiteral("cboYear"));

    const QLocale locale;
    for (int month = 1; month <= monthCount; ++month)
        cboMonth->addItem(locale.standaloneMonthName(month, QLocale::LongFormat));
    for (int year = firstYear; year <= lastYear; ++year)
        cboYear->addItem(QString::number(year));
    for (int day = 1; day <= dayCount; ++day)
        cboDate->addItem(QString::number(day));
    fitLists();

    // Filling a list selects its first entry; start from no selection instead so that showing
    // today below goes through the same selection changes as any later pick.
    for (QComboBox* const list : {cboMonth, cboDate, cboYear}) {
        list->setCurrentIndex(-1);
        connect(list, &QComboBox::currentIndexChanged, this, &DatePicker::onSelectionChanged);
        list->installEventFilter(this);
    }

    const QDate first = withinRange(shown);
    cboYear->setCurrentIndex(first.year() - firstYear);
    cboMonth->setCurrentIndex(first.month() - 1);
    cboDate->setCurrentIndex(first.day() - 1);

    // The lists have none of their own, so pointing at any of them shows it.
    setToolTip(QStringLiteral("T: today\n"
                              "+ or -: a day later or earlier\n"
                              "Page Up or Page Down: a month earlier or later"));
}

// Before the list sees the key: a letter would otherwise pick a month by its name, and Page Up or
// Page Down would move the list by one entry.
bool DatePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        (watched == cboMonth || watched == cboDate || watched == cboYear)) {
        const QDate wanted = dateForKey(*static_cast<QKeyEvent*>(event));
        if (wanted.isValid()) {
            // Always in range, so it is always shown.
            static_cast<void>(setValue(withinRange(wanted)));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QDate DatePicker::dateForKey(const QKeyEvent& key) const
{
    // Shift is how + is typed on many keyboards, and the keypad's keys count as well.
    if (key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
        return {};
    const QDate shown = Value();
    switch (key.key()) {
    case Qt::Key_T:
        return withinRange(m_today());
    case Qt::Key_Plus:
        return shown.addDays(1);
    case Qt::Key_Minus:
        return shown.addDays(-1);
    // A month on keeps the day where the month has it, else takes the month's last day.
    case Qt::Key_PageUp:
        return shown.addMonths(-1);
    case Qt::Key_PageDown:
        return shown.addMonths(1);
    default:
        return {};
    }
}

void DatePicker::fitLists()
{
    // The designed places: a list that needs more width pushes the ones after it along, and all
    // three are as tall as the tallest needs.
    const QRect month = Twips::rect(0, 30, 1305, 315);
    const QRect day = Twips::rect(1350, 30, 645, 315);
    const QRect year = Twips::rect(2070, 30, 1095, 315);
    const QSize monthSize = fittedSize(*cboMonth, month.size());
    const QSize daySize = fittedSize(*cboDate, day.size());
    const QSize yearSize = fittedSize(*cboYear, year.size());
    const int height = std::max({monthSize.height(), daySize.height(), yearSize.height()});
    const int dayShift = monthSize.width() - month.width();
    const int yearShift = dayShift + daySize.width() - day.width();
    const int wider = yearShift + yearSize.width() - year.width();

    cboMonth->setGeometry(month.x(), month.y(), monthSize.width(), height);
    cboDate->setGeometry(day.x() + dayShift, day.y(), daySize.width(), height);
    cboYear->setGeometry(year.x() + yearShift, year.y(), yearSize.width(), height);
    setFixedSize(Twips::size(3195, 400) + QSize(wider, height - month.height()));
}

void DatePicker::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitLists();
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

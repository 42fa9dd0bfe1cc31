/*
 * A Qt Test suite for DatePicker, a widget that shows a date in three non-editable lists (month
 * names, days 1 to 31, years 1980 to 2099) and reports changes through DateChanged. Most tests
 * wrap the picker in WatchedPicker, which records the date every DateChanged receiver reads. Each
 * test then drives the picker through list indexes, key presses, setValue or its properties. It
 * checks the date read back from the lists, Value() and the recorded signals against data-driven
 * rows. init resets the default locale before every row, so tests that switch locale must set it
 * again after init and before building a picker.
 */
#include "journal/DatePicker.h"

#include "fakes/FakePlatform.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLocale>
#include <QPalette>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The three lists' object names, in the order they sit left to right, for tests that check every
// list alike.
const QStringList listNames{u"cboMonth"_s, u"cboDate"_s, u"cboYear"_s};

// Formats a size for failure messages, for example 213 by 27 becomes "213x27".
QString toText(const QSize& size)
{
    return u"%1x%2"_s.arg(size.width()).arg(size.height());
}

// A picker under test, with the date every DateChanged receiver saw, in order of the signals.
class WatchedPicker final {
public:
    // The lambda reads picker.Value() when the signal arrives, so seen holds what a receiver would
    // get by asking the picker, not any signal argument.
    explicit WatchedPicker(QDate start)
        : picker(start)
    {
        // m_context as the receiver ties the connection to an object declared after picker;
        // members are destroyed in reverse order, so the connection is gone before picker, and any
        // signal it emits while being destroyed, can reach the lambda.
        QObject::connect(&picker, &DatePicker::DateChanged, &m_context,
                         [this] { seen.append(picker.Value()); });
    }
    // The lambda captures this, so a copy or move would keep appending to the old object's seen
    // list.
    Q_DISABLE_COPY_MOVE(WatchedPicker)

    // One of the three lists by name; a test fails on a missing list through QVERIFY(list).
    QComboBox* list(const QString& name) const { return picker.findChild<QComboBox*>(name); }

    // The date the lists display, read from the lists themselves rather than through Value().
    QDate shown() const
    {
        // A missing list gives an invalid date, which fails any comparison instead of crashing.
        const QComboBox* const month = list(u"cboMonth"_s);
        const QComboBox* const day = list(u"cboDate"_s);
        const QComboBox* const year = list(u"cboYear"_s);
        if (!month || !day || !year)
            return {};
        // Month index 0 is January, hence the +1. If a list shows a day the month lacks, such as
        // 31 with April, this builds an invalid QDate, so the mismatch fails a comparison.
        return {year->currentText().toInt(), month->currentIndex() + 1, day->currentText().toInt()};
    }

    DatePicker picker;
    QList<QDate> seen;

private:
    // Exists only to own the connection made in the constructor.
    QObject m_context;
};

} // namespace

class TestDatePicker final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void showsInjectedToday_data();
    void showsInjectedToday();
    void listsHoldFixedEntries();
    void clampsDayToMonth_data();
    void clampsDayToMonth();
    void userPickClampsDay_data();
    void userPickClampsDay();
    void setValueShowsDate_data();
    void setValueShowsDate();
    void setValueRefusesOutOfRange_data();
    void setValueRefusesOutOfRange();
    void valuePropertyWritesLikeSetValue();
    void valueIgnoresLocale_data();
    void valueIgnoresLocale();
    void sizeIsFixed();
    void textFitsInTheWindowsFont_data();
    void textFitsInTheWindowsFont();
    void enabledReadsFalseBeforeFirstWrite();
    void enabledSwitchesOnlyTheLists_data();
    void enabledSwitchesOnlyTheLists();
    void foreColor();
    void keysMoveTheDate_data();
    void keysMoveTheDate();
    void tooltipNamesTheKeys();
};

// Runs before every test row, so a locale set by one row never leaks into the next.
void TestDatePicker::init()
{
    // US English gives the month names the fixed-entries test spells out.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Rows pair the date given to the constructor with the date the lists must show.
void TestDatePicker::showsInjectedToday_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("shown");

    QTest::newRow("ordinary day") << QDate(2005, 3, 14) << QDate(2005, 3, 14);
    QTest::newRow("leap day") << QDate(2028, 2, 29) << QDate(2028, 2, 29);
    QTest::newRow("first day of range") << QDate(1980, 1, 1) << QDate(1980, 1, 1);
    QTest::newRow("last day of range") << QDate(2099, 12, 31) << QDate(2099, 12, 31);
    // A clock outside the range must still leave every list with a selection.
    QTest::newRow("before range") << QDate(1975, 6, 15) << QDate(1980, 1, 1);
    // Dates past the range pull to its last day, 2099 being year index 119.
    QTest::newRow("after range") << QDate(2150, 6, 15) << QDate(2099, 12, 31);
}

void TestDatePicker::showsInjectedToday()
{
    QFETCH(QDate, today);
    QFETCH(QDate, shown);

    // Passing the start date to the constructor stands in for the clock's today.
    const WatchedPicker control(today);

    QCOMPARE(control.shown(), shown);
    QCOMPARE(control.picker.Value(), shown);
}

void TestDatePicker::listsHoldFixedEntries()
{
    const WatchedPicker control(QDate(2005, 3, 14));
    // The object name is checked as the widget exposes it.
    QCOMPARE(control.picker.objectName(), u"UserControl1"_s);
    const QComboBox* const month = control.list(u"cboMonth"_s);
    const QComboBox* const day = control.list(u"cboDate"_s);
    const QComboBox* const year = control.list(u"cboYear"_s);
    QVERIFY(month && day && year);
    // Non-editable lists keep typed text from producing a day or year outside the entries.
    QVERIFY(!month->isEditable() && !day->isEditable() && !year->isEditable());

    const QStringList monthNames{u"January"_s,   u"February"_s, u"March"_s,    u"April"_s,
                                 u"May"_s,       u"June"_s,     u"July"_s,     u"August"_s,
                                 u"September"_s, u"October"_s,  u"November"_s, u"December"_s};
    QCOMPARE(month->count(), 12);
    for (int i = 0; i < month->count(); ++i)
        QCOMPARE(month->itemText(i), monthNames.at(i));
    QCOMPARE(day->count(), 31);
    for (int i = 0; i < day->count(); ++i)
        QCOMPARE(day->itemText(i), QString::number(i + 1));
    // Years run 1980 + 0 to 1980 + 119, so a year's index is year - 1980, which the clamp rows
    // use.
    QCOMPARE(year->count(), 120);
    for (int i = 0; i < year->count(); ++i)
        QCOMPARE(year->itemText(i), QString::number(1980 + i));
}

// Each row sets one list's index and gives the date that must result and how many DateChanged
// signals it takes.
void TestDatePicker::clampsDayToMonth_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("listName");
    QTest::addColumn<int>("index");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<int>("signalCount");

    // Index 3 is April, which has 30 days, so 31 is pulled down to 30. That takes two signals,
    // against one for the 15 March row where no day changes.
    QTest::newRow("31 March, April picked")
        << QDate(2005, 3, 31) << u"cboMonth"_s << 3 << QDate(2005, 4, 30) << 2;
    QTest::newRow("30 January, February picked in leap year")
        << QDate(2028, 1, 30) << u"cboMonth"_s << 1 << QDate(2028, 2, 29) << 2;
    QTest::newRow("30 January, February picked in common year")
        << QDate(2027, 1, 30) << u"cboMonth"_s << 1 << QDate(2027, 2, 28) << 2;
    // Index 47 is 2027, a common year, so 29 February becomes 28 February.
    QTest::newRow("29 February, common year picked")
        << QDate(2028, 2, 29) << u"cboYear"_s << 2027 - 1980 << QDate(2027, 2, 28) << 2;
    // 2024 is a leap year, so the 29th survives and only one signal fires.
    QTest::newRow("29 February, other leap year picked")
        << QDate(2028, 2, 29) << u"cboYear"_s << 2024 - 1980 << QDate(2024, 2, 29) << 1;
    // Day index 28 is day 29. 2000 is divisible by 400 and so a leap year, so no clamp is needed.
    QTest::newRow("day 29 picked in February 2000")
        << QDate(2000, 2, 1) << u"cboDate"_s << 28 << QDate(2000, 2, 29) << 1;
    // Index 30 is day 31, which June lacks, so it is pulled back to 30 with a second signal.
    QTest::newRow("day 31 picked in June")
        << QDate(2005, 6, 15) << u"cboDate"_s << 30 << QDate(2005, 6, 30) << 2;
    QTest::newRow("15 March, April picked")
        << QDate(2005, 3, 15) << u"cboMonth"_s << 3 << QDate(2005, 4, 15) << 1;
    QTest::newRow("31 January, December picked")
        << QDate(2005, 1, 31) << u"cboMonth"_s << 11 << QDate(2005, 12, 31) << 1;
}

void TestDatePicker::clampsDayToMonth()
{
    QFETCH(QDate, start);
    QFETCH(QString, listName);
    QFETCH(int, index);
    QFETCH(QDate, expected);
    QFETCH(int, signalCount);

    WatchedPicker control(start);
    QComboBox* const picked = control.list(listName);
    QVERIFY(picked);

    // A programmatic index change must clamp just as a user's pick does.
    picked->setCurrentIndex(index);

    QCOMPARE(control.shown(), expected);
    QCOMPARE(control.picker.Value(), expected);
    QCOMPARE(control.seen.size(), signalCount);
    // Receivers only ever see the day already kept within the month.
    for (const QDate& seen : control.seen)
        QCOMPARE(seen, expected);
}

// The same clamping as above, reached through keys the list itself handles: Down and Up step the
// closed list by one entry, End jumps to its last.
void TestDatePicker::userPickClampsDay_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("listName");
    QTest::addColumn<int>("key");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<int>("signalCount");

    QTest::newRow("next month from 31 March")
        << QDate(2005, 3, 31) << u"cboMonth"_s << int(Qt::Key_Down) << QDate(2005, 4, 30) << 2;
    QTest::newRow("next month from 15 March")
        << QDate(2005, 3, 15) << u"cboMonth"_s << int(Qt::Key_Down) << QDate(2005, 4, 15) << 1;
    // Up on the year list goes from 2028 to 2027, whose February has 28 days.
    QTest::newRow("previous year from 29 February 2028")
        << QDate(2028, 2, 29) << u"cboYear"_s << int(Qt::Key_Up) << QDate(2027, 2, 28) << 2;
    // End picks day 31, which June lacks, so the day lands on 30.
    QTest::newRow("last day in June")
        << QDate(2005, 6, 15) << u"cboDate"_s << int(Qt::Key_End) << QDate(2005, 6, 30) << 2;
}

void TestDatePicker::userPickClampsDay()
{
    QFETCH(QDate, start);
    QFETCH(QString, listName);
    QFETCH(int, key);
    QFETCH(QDate, expected);
    QFETCH(int, signalCount);

    WatchedPicker control(start);
    QComboBox* const picked = control.list(listName);
    QVERIFY(picked);

    // The key was stored as int in the data column, so it is cast back.
    QTest::keyClick(picked, Qt::Key(key));

    QCOMPARE(control.shown(), expected);
    QCOMPARE(control.seen.size(), signalCount);
}

// Each row jumps between dates where changing one list at a time could pass through a day the
// target month lacks, for example from 31 January 2027 to 29 February 2028 by way of 31 February
// 2027.
void TestDatePicker::setValueShowsDate_data()
{
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<QDate>("date");

    QTest::newRow("31 March while February shown") << QDate(2005, 2, 14) << QDate(2005, 3, 31);
    QTest::newRow("29 February 2028 while 31 January 2027 shown")
        << QDate(2027, 1, 31) << QDate(2028, 2, 29);
    QTest::newRow("30 April while 31 December shown") << QDate(2010, 12, 31) << QDate(2011, 4, 30);
    QTest::newRow("first day of range") << QDate(2099, 12, 31) << QDate(1980, 1, 1);
    QTest::newRow("last day of range") << QDate(1980, 1, 1) << QDate(2099, 12, 31);
}

void TestDatePicker::setValueShowsDate()
{
    QFETCH(QDate, shown);
    QFETCH(QDate, date);

    WatchedPicker control(shown);

    QVERIFY(control.picker.setValue(date));

    QCOMPARE(control.shown(), date);
    QCOMPARE(control.picker.Value(), date);
    // Every row changes the date, so at least one signal is required.
    QVERIFY(!control.seen.isEmpty());
    for (const QDate& seen : control.seen)
        QVERIFY2(seen.isValid(), "a receiver saw a day past the end of the month");
}

void TestDatePicker::setValueRefusesOutOfRange_data()
{
    QTest::addColumn<QDate>("date");

    // One day either side of the 1980 to 2099 range.
    QTest::newRow("day before range") << QDate(1979, 12, 31);
    QTest::newRow("day after range") << QDate(2100, 1, 1);
    // A default-constructed QDate is invalid.
    QTest::newRow("invalid date") << QDate();
}

void TestDatePicker::setValueRefusesOutOfRange()
{
    QFETCH(QDate, date);

    WatchedPicker control(QDate(2005, 3, 14));

    QVERIFY(!control.picker.setValue(date));

    // A refused value leaves the lists as they were and emits nothing.
    QCOMPARE(control.shown(), QDate(2005, 3, 14));
    QVERIFY(control.seen.isEmpty());
}

void TestDatePicker::valuePropertyWritesLikeSetValue()
{
    WatchedPicker control(QDate(2027, 1, 31));

    // Writing the Value property must clamp and show the date just as setValue does.
    QVERIFY(control.picker.setProperty("Value", QDate(2028, 2, 29)));
    QCOMPARE(control.shown(), QDate(2028, 2, 29));
    QCOMPARE(control.picker.property("Value").toDate(), QDate(2028, 2, 29));

    // The test requires a warning that names the refused date and keeps it out of the output.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"2100-01-01"_s));
    // setProperty only reports whether the property exists; the refusal shows in the lists.
    QVERIFY(control.picker.setProperty("Value", QDate(2100, 1, 1)));
    QCOMPARE(control.shown(), QDate(2028, 2, 29));
}

void TestDatePicker::valueIgnoresLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDate>("date");

    // 14 cannot be a month, so a swapped day and month would show at once here.
    QTest::newRow("German, day above 12") << QLocale(QLocale::German) << QDate(2005, 3, 14);
    // Day and month both fit either place, so swapping them would go unnoticed otherwise.
    QTest::newRow("German, day up to 12") << QLocale(QLocale::German) << QDate(2005, 4, 3);
    QTest::newRow("French") << QLocale(QLocale::French) << QDate(2005, 3, 14);
}

void TestDatePicker::valueIgnoresLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QDate, date);
    // Set after init and before the picker is built, so the lists take this locale's month names.
    QLocale::setDefault(locale);

    WatchedPicker control(QDate(2020, 7, 20));
    QVERIFY(control.picker.setValue(date));

    QCOMPARE(control.picker.Value(), date);
    // The month names do follow the locale.
    const QComboBox* const month = control.list(u"cboMonth"_s);
    QVERIFY(month);
    // The current month text is the locale's standalone long name, for example "März" in German
    // for March.
    QCOMPARE(month->currentText(), locale.standaloneMonthName(date.month(), QLocale::LongFormat));
}

void TestDatePicker::sizeIsFixed()
{
    // A layout would normally stretch its child to fill the container, which tests that the
    // picker's size is fixed.
    QWidget container;
    auto* const layout = new QVBoxLayout(&container);
    auto* const control = new DatePicker(QDate(2005, 3, 14), &container);
    layout->addWidget(control);
    // The designed size, or larger where the test's font needs it (checked below).
    const QSize fixed = control->size();
    // 213 by 27 pixels is the designed minimum. A larger test font may make it bigger, but never
    // smaller.
    QVERIFY2(fixed.width() >= 213 && fixed.height() >= 27, qPrintable(toText(fixed)));

    // Neither a larger nor a smaller resize changes the size.
    control->resize(500, 100);
    QCOMPARE(control->size(), fixed);
    control->resize(10, 10);
    QCOMPARE(control->size(), fixed);

    // Showing the container runs its layout, which must not resize the picker either.
    container.resize(600, 400);
    container.show();
    QVERIFY(QTest::qWaitForWindowExposed(&container));
    QCOMPARE(control->size(), fixed);
}

void TestDatePicker::textFitsInTheWindowsFont_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<qreal>("scale");
    // The window's font is changed after the picker was made, as when the desktop's changes.
    QTest::addColumn<bool>("changedLater");

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Each row gives the locale, a factor for the application font's point size, and whether the
    // font is applied after construction.
    QTest::newRow("system font") << english << 1.0 << false;
    // Small enough that every designed list has room to spare.
    QTest::newRow("small font") << english << 0.7 << false;
    QTest::newRow("font 1.25 times larger") << english << 1.25 << false;
    QTest::newRow("font 1.5 times larger") << english << 1.5 << false;
    QTest::newRow("font 1.25 times larger, set later") << english << 1.25 << true;
    QTest::newRow("font smaller again, set later") << english << 0.7 << true;
    // Greek month names are among the widest in the Latin, Greek and Cyrillic scripts.
    QTest::newRow("Greek month names") << QLocale(QLocale::Greek) << 1.0 << false;
    QTest::newRow("Greek, font 1.25 times larger") << QLocale(QLocale::Greek) << 1.25 << true;
}

void TestDatePicker::textFitsInTheWindowsFont()
{
    QFETCH(QLocale, locale);
    QFETCH(qreal, scale);
    QFETCH(bool, changedLater);
    QLocale::setDefault(locale);

    // The font under test is the application font scaled by the row's factor.
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * scale);
    QWidget window;
    // Set before the picker exists, so the picker inherits it at construction.
    if (!changedLater)
        window.setFont(font);
    const DatePicker picker(QDate(2005, 9, 30), &window);
    if (changedLater) {
        // From a larger font to the one under test, so the picker must also shrink back.
        QFont other = font;
        // Going through a font 1.4 times larger first makes the lists grow, so the later switch
        // checks that they shrink back.
        other.setPointSizeF(font.pointSizeF() * 1.4);
        window.setFont(other);
        window.setFont(font);
    }

    // The designed places, in pixels.
    const QList<std::pair<QString, QRect>> designed{{u"cboMonth"_s, QRect(0, 2, 87, 21)},
                                                    {u"cboDate"_s, QRect(90, 2, 43, 21)},
                                                    {u"cboYear"_s, QRect(138, 2, 73, 21)}};
    // anyGrew notes whether any list left its designed size. lastRight is the previous list's
    // right edge, starting at -1 so the first list may sit at 0.
    bool anyGrew = false;
    int lastRight = -1;
    for (const auto& [name, place] : designed) {
        const QComboBox* const list = picker.findChild<QComboBox*>(name);
        QVERIFY(list);
        // The window's font must reach each list, including when it changes after construction.
        QCOMPARE(list->font(), font);
        const QRect geometry = list->geometry();
        // QRect::right() is left + width - 1, so lists that touch pass, and only real overlap
        // fails.
        QVERIFY2(geometry.left() > lastRight, qPrintable(name + u" overlaps the list before"_s));
        lastRight = geometry.right();
        QVERIFY2(geometry.width() >= place.width() && geometry.height() >= place.height(),
                 qPrintable(name + u" is smaller than designed"_s));

        // Every entry has room in the field the style draws it in, and where the list grew,
        // the widest or tallest entry has none to spare.
        QStyleOptionComboBox option;
        option.initFrom(list);
        // The style's edit field is where the current text is drawn, measured for this list's
        // current state.
        const QSize room =
            list->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
                .size() -
            QSize(2, 0); // the text is drawn 1 pixel inside the field
        int widest = 0;
        for (int i = 0; i < list->count(); ++i)
            widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->itemText(i)));
        // One line height serves all entries, since they share the font.
        const int tallest = list->fontMetrics().height();
        QVERIFY2(widest <= room.width() && tallest <= room.height(),
                 qPrintable(u"%1: %2x%3 of text in %4"_s.arg(name).arg(widest).arg(tallest).arg(
                     toText(room))));
        // A list that grew must grow exactly enough: its field is as wide as its widest entry and
        // no wider.
        if (geometry.width() > place.width())
            QCOMPARE(room.width(), widest);
        if (geometry.height() > place.height())
            QCOMPARE(room.height(), tallest);
        anyGrew = anyGrew || geometry.size() != place.size();
    }
    // The last list must end inside the picker's own width.
    QVERIFY(lastRight < picker.width());
    // With no list grown, the picker must keep exactly its designed size.
    if (!anyGrew)
        QCOMPARE(picker.size(), QSize(213, 27));
}

// Enabled() is the picker's own flag, separate from QWidget::isEnabled; it reads false until
// written, even though the lists start enabled.
void TestDatePicker::enabledReadsFalseBeforeFirstWrite()
{
    const WatchedPicker control(QDate(2005, 3, 14));

    QVERIFY(!control.picker.Enabled());
    for (const QString& name : listNames) {
        const QComboBox* const combo = control.list(name);
        QVERIFY(combo);
        QVERIFY2(combo->isEnabled(), qPrintable(name));
    }
}

void TestDatePicker::enabledSwitchesOnlyTheLists_data()
{
    QTest::addColumn<bool>("viaProperty");

    QTest::newRow("setter") << false;
    QTest::newRow("property") << true;
}

void TestDatePicker::enabledSwitchesOnlyTheLists()
{
    QFETCH(bool, viaProperty);

    WatchedPicker control(QDate(2005, 3, 14));

    // Starting with true from the unwritten state, then false and true again, covers both
    // directions.
    for (const bool enabled : {true, false, true}) {
        if (viaProperty)
            QVERIFY(control.picker.setProperty("Enabled", enabled));
        else
            control.picker.setEnabled(enabled);
        QCOMPARE(control.picker.Enabled(), enabled);
        // The picker widget itself stays enabled; only its lists follow the flag.
        QVERIFY(control.picker.isEnabled());
        for (const QString& name : listNames) {
            const QComboBox* const combo = control.list(name);
            QVERIFY(combo);
            QVERIFY2(combo->isEnabled() == enabled, qPrintable(name));
        }
    }
}

void TestDatePicker::foreColor()
{
    WatchedPicker control(QDate(2005, 3, 14));
    const QComboBox* const day = control.list(u"cboDate"_s);
    QVERIFY(day);
    // Until set, ForeColor() reports the application palette's button text colour for the day
    // list.
    QCOMPARE(control.picker.ForeColor(),
             QApplication::palette(day).color(QPalette::Active, QPalette::ButtonText));

    const QColor colour(200, 30, 40);
    control.picker.setForeColor(colour);

    QCOMPARE(control.picker.ForeColor(), colour);
    for (const QString& name : listNames) {
        const QComboBox* const combo = control.list(name);
        QVERIFY(combo);
        // Both the ButtonText and Text roles must carry the colour on every list.
        QCOMPARE(combo->palette().color(QPalette::Active, QPalette::ButtonText), colour);
        QCOMPARE(combo->palette().color(QPalette::Active, QPalette::Text), colour);
    }
}

void TestDatePicker::keysMoveTheDate_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("listName");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QDate>("expected");

    // The clock reads 12 December 2026 when the key is pressed.
    const int none = Qt::NoModifier;
    // List names are kept in locals to shorten the rows below.
    const QString month = u"cboMonth"_s;
    const QString day = u"cboDate"_s;
    const QString year = u"cboYear"_s;
    // T sets the clock's date at the moment of the key press, not the date at construction.
    QTest::newRow("T on the month list")
        << QDate(2005, 3, 14) << month << int(Qt::Key_T) << none << QDate(2026, 12, 12);
    QTest::newRow("Shift+T on the year list") << QDate(2005, 3, 14) << year << int(Qt::Key_T)
                                              << int(Qt::ShiftModifier) << QDate(2026, 12, 12);
    // Plus moves one day forward, whichever list has focus.
    QTest::newRow("+ on the day list")
        << QDate(2005, 3, 14) << day << int(Qt::Key_Plus) << none << QDate(2005, 3, 15);
    // With Shift, as on layouts where + is a shifted key. 31 March plus one day is 1 April.
    QTest::newRow("+ typed with Shift, into the next month")
        << QDate(2005, 3, 31) << month << int(Qt::Key_Plus) << int(Qt::ShiftModifier)
        << QDate(2005, 4, 1);
    QTest::newRow("+ on the keypad, into the next year")
        << QDate(2005, 12, 31) << year << int(Qt::Key_Plus) << int(Qt::KeypadModifier)
        << QDate(2006, 1, 1);
    // Plus on the last day of the range leaves the date unchanged.
    QTest::newRow("+ on the last day of the range")
        << QDate(2099, 12, 31) << day << int(Qt::Key_Plus) << none << QDate(2099, 12, 31);
    // 2028 is a leap year, so the day before 1 March is 29 February.
    QTest::newRow("- into the previous month")
        << QDate(2028, 3, 1) << year << int(Qt::Key_Minus) << none << QDate(2028, 2, 29);
    QTest::newRow("- on the first day of the range")
        << QDate(1980, 1, 1) << month << int(Qt::Key_Minus) << none << QDate(1980, 1, 1);
    // Page Up moves one month back and keeps the day where that month has it.
    QTest::newRow("Page Up keeps the day where the month has it")
        << QDate(2005, 5, 20) << day << int(Qt::Key_PageUp) << none << QDate(2005, 4, 20);
    // February 2005 has 28 days, so 31 March goes to 28 February.
    QTest::newRow("Page Up from 31 March")
        << QDate(2005, 3, 31) << month << int(Qt::Key_PageUp) << none << QDate(2005, 2, 28);
    QTest::newRow("Page Down from 31 January of a leap year")
        << QDate(2028, 1, 31) << year << int(Qt::Key_PageDown) << none << QDate(2028, 2, 29);
    // Page Down from December wraps to January of the next year.
    QTest::newRow("Page Down into the next year")
        << QDate(2005, 12, 15) << day << int(Qt::Key_PageDown) << none << QDate(2006, 1, 15);
    // A month back would leave the range, so the date stops at its first day instead.
    QTest::newRow("Page Up in the range's first month")
        << QDate(1980, 1, 15) << month << int(Qt::Key_PageUp) << none << QDate(1980, 1, 1);
    QTest::newRow("Page Down in the range's last month")
        << QDate(2099, 12, 15) << month << int(Qt::Key_PageDown) << none << QDate(2099, 12, 31);
    // Other keys stay the lists' own.
    QTest::newRow("M picks a month by its name")
        << QDate(2005, 1, 14) << month << int(Qt::Key_M) << none << QDate(2005, 3, 14);
    // Only T without Control means today; with Control the date stays as it was.
    QTest::newRow("Ctrl+T is not today") << QDate(2005, 3, 14) << month << int(Qt::Key_T)
                                         << int(Qt::ControlModifier) << QDate(2005, 3, 14);
}

void TestDatePicker::keysMoveTheDate()
{
    QFETCH(QDate, start);
    QFETCH(QString, listName);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QDate, expected);

    // Built on another day: T asks the clock when it is pressed.
    FakeClock clock;
    // Reading 6 June 2020 back right after construction shows the picker takes its first date from
    // the clock.
    clock.date = QDate(2020, 6, 6);
    // The clock is declared before the picker, so it is destroyed after it.
    DatePicker picker(clock);
    QCOMPARE(picker.Value(), QDate(2020, 6, 6));
    QVERIFY(picker.setValue(start));
    // Moved after construction, so the T rows prove the clock is read at the key press.
    clock.date = QDate(2026, 12, 12);
    auto* const list = picker.findChild<QComboBox*>(listName);
    QVERIFY(list);

    // The modifiers were stored as int and are turned back into flags.
    QTest::keyClick(list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(picker.Value(), expected);
}

void TestDatePicker::tooltipNamesTheKeys()
{
    // Shown so that tooltip events reach visible lists.
    DatePicker picker(QDate(2005, 3, 14));
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    const QString tip = picker.toolTip();
    // The tooltip must name every shortcut the key tests use.
    for (const QString& key : {u"T"_s, u"+"_s, u"-"_s, u"Page Up"_s, u"Page Down"_s})
        QVERIFY2(tip.contains(key), qPrintable(key));
    // Pointing at any list shows it.
    for (QComboBox* list : picker.findChildren<QComboBox*>()) {
        // Clears any tip left by the previous list, so an old text cannot satisfy the comparison.
        QToolTip::hideText();
        // A tooltip request at a point inside the list, with its matching screen position.
        QHelpEvent pointed(QEvent::ToolTip, QPoint(4, 4), list->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(list, &pointed);
        // Each list must show the picker's tooltip, not one of its own.
        QCOMPARE(QToolTip::text(), tip);
    }
}

// Creates the QApplication that the widgets need and runs every private slot as a test.
QTEST_MAIN(TestDatePicker)
#include "tst_datepicker.moc"

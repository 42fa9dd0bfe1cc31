#pragma once

#include <QColor>
#include <QDate>
#include <QWidget>

#include <functional>

class Clock;
class QComboBox;
class QKeyEvent;

// The date picker, known to the window's layout as "UserControl1" (its object name until the
// owner names its instance). Made of three drop-down lists (month, day, year) for 1 January 1980 to
// 31 December 2099. The day list always offers 1 to 31; whenever any list changes, a day past the
// end of the shown month is pulled back to that month's last day, so the lists never show an
// impossible date.
// The lists use the window's font. The control has a fixed size: the designed one, or, where the
// font or the month names of the user's language would not fit in it, just as much more as the
// longest entry needs.
// Keys in whichever list has the focus: T today, + and - a day later and earlier, Page Up and Page
// Down a month earlier and later, kept within the range and the day within the month; the
// control's tooltip names them.
class DatePicker final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor ForeColor READ ForeColor WRITE setForeColor)
    // Distinct from QWidget's lower-case "enabled": only the three lists follow this flag.
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(QDate Value READ Value WRITE setValueProperty NOTIFY DateChanged)

public:
    // today: the date shown at first, from the caller's clock so tests can pin it. A date outside
    // the list range is shown as the nearest date inside it.
    // T goes to that date.
    explicit DatePicker(QDate today, QWidget* parent = nullptr);
    // Shows the clock's date at first, and T goes to the clock's date when it is pressed. The
    // clock must outlive the picker.
    explicit DatePicker(const Clock& clock, QWidget* parent = nullptr);
    ~DatePicker() override = default;
    Q_DISABLE_COPY_MOVE(DatePicker)

    // Text colour of the lists; reads the day list, writes all three.
    QColor ForeColor() const;
    void setForeColor(const QColor& color);

    // The value last written, false until the first write even though the lists start enabled.
    bool Enabled() const { return enabledFlag; }
    // Hides QWidget::setEnabled on purpose: only the day, month and year lists are switched and the
    // control itself stays enabled, so QWidget's own enabled state (which a parent also drives)
    // stays separate from this flag. Called through a QWidget pointer or the "enabled" property,
    // QWidget's version runs instead and Enabled() does not change.
    void setEnabled(bool enabled);

    // The date formed by the three selections.
    QDate Value() const;
    // Shows the given date exactly. Refuses an invalid date or a year outside 1980 to 2099:
    // returns false and leaves every list as it was.
    [[nodiscard]] bool setValue(const QDate& date);

Q_SIGNALS:
    // After every selection change of any list, once the day has been kept within the month. A
    // change that forces the day back raises it twice: first for the day list, then for the
    // change that caused it.
    void DateChanged();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DatePicker(QDate shown, std::function<QDate()> today, QWidget* parent);
    // The date a key asks for, or an invalid one for a key that is not the picker's.
    QDate dateForKey(const QKeyEvent& key) const;
    void onSelectionChanged();
    void ClampDayToMonth();
    void fitLists();
    // Property writes have no way to return the refusal, so it is logged instead.
    void setValueProperty(const QDate& date);

    QComboBox* cboMonth;
    QComboBox* cboDate;
    QComboBox* cboYear;
    bool enabledFlag = false;
    std::function<QDate()> m_today;
};

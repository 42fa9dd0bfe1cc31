#include "platform/SystemDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

// The real message box is set up here without being shown: no test may block on a dialog.
class TestSystemDialogs final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void messageBoxShowsTheRequest();
    void buttonsCanBeCaptionedForTheQuestion();
};

void TestSystemDialogs::initTestCase()
{
    // A style whose message boxes leave their text unselectable, as some desktops' do.
    QApplication::setStyle(u"Windows"_s);
}

void TestSystemDialogs::messageBoxShowsTheRequest()
{
    const MessageBoxRequest request{u"Could not open:\n\nhttps://example.org/page"_s, u"Title"_s,
                                    QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::No};
    QMessageBox box;
    SystemMessageBoxes::setUp(box, request);

    QCOMPARE(box.text(), request.text);
    QCOMPARE(box.windowTitle(), request.title);
    QCOMPARE(box.icon(), request.icon);
    QCOMPARE(box.standardButtons(), request.buttons);
    QCOMPARE(box.defaultButton(), box.button(QMessageBox::No));
    // An address or a file name in the text can be selected and copied.
    const QList<QLabel*> labels = box.findChildren<QLabel*>();
    const auto text = std::find_if(labels.cbegin(), labels.cend(), [&](const QLabel* label) {
        return label->text() == request.text;
    });
    QVERIFY(text != labels.cend());
    QVERIFY((*text)->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    // Tab still moves between the buttons only.
    QVERIFY(!((*text)->focusPolicy() & Qt::TabFocus));
}

void TestSystemDialogs::buttonsCanBeCaptionedForTheQuestion()
{
    const MessageBoxRequest request{u"Restore it?"_s,      u"Title"_s,
                                    QMessageBox::Question, QMessageBox::Yes | QMessageBox::Discard,
                                    QMessageBox::Yes,      {{QMessageBox::Yes, u"&Restore"_s}}};
    QMessageBox box;
    SystemMessageBoxes::setUp(box, request);

    QCOMPARE(box.standardButtons(), request.buttons);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), u"&Restore"_s);
    QCOMPARE(box.defaultButton(), box.button(QMessageBox::Yes));
    // Those not named keep their standard captions.
    QCOMPARE(box.button(QMessageBox::Discard)->text(), u"Discard"_s);
}

QTEST_MAIN(TestSystemDialogs)
#include "tst_systemdialogs.moc"

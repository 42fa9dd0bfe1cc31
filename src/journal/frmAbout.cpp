/*
 * Builds a fixed-size about dialog in navy with light yellow text and links: the icon, the title,
 * a description, a rule, two link labels, a closing line and OK, all in one grid. OK accepts the
 * dialog. Each link click makes a WebLinks from the platform's urls and messages and opens either
 * the home page or the co-branding page.
 */
#include "journal/frmAbout.h"

#include "common/AppInfo.h"
#include "support/WebLinks.h"
#include "widgets/Artwork.h"
#include "widgets/LinkLabel.h"
#include "widgets/Named.h"
#include "widgets/Twips.h"
#include "widgets/WindowSetup.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

const QColor navy(0, 0, 128);
const QColor lightYellow(255, 255, 192);

} // namespace

frmAbout::frmAbout(Platform platform, QWidget* parent)
    : QDialog(parent)
    , m_platform(platform)
{
    setUpWindow(*this, "frmAbout", Border::FixedDialog);
    setFixedSize(Twips::size(7260, 4725));

    QPalette colours = palette();
    colours.setColor(QPalette::Window, navy);
    colours.setColor(QPalette::WindowText, lightYellow);
    // Links take the same light yellow, so the link labels match the text on navy.
    colours.setColor(QPalette::Link, lightYellow);
    setPalette(colours);
    // Without this, the Window colour set above would not be painted behind the children.
    setAutoFillBackground(true);

    picIcon = named(new QLabel(this), "picIcon");
    picIcon->setPixmap(Artwork::programIcon().pixmap(48, 48));
    Label2 = named(new QLabel(AppInfo::windowCaption(), this), "Label2");
    QFont titleFont = Label2->font();
    titleFont.setBold(true);
    // 1.4 times the label's own size, e.g. 9 points becomes 12.6.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    Label2->setFont(titleFont);
    Label1 = named(
        new QLabel(QStringLiteral("Velloran keeps a journal of your dreams and reads them against "
                                  "a dictionary of dream symbols. Write down what you dreamt, "
                                  "browse your dreams by year and month, and let Velloran mark "
                                  "the symbols it finds and tell you what they may mean."),
                   this),
        "Label1");
    Label1->setWordWrap(true);
    Line1 = named(new QFrame(this), "Line1");
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Plain);
    // The plain rule draws with the palette's foreground, so it takes the same light yellow.
    Line1->setPalette(colours);
    lblHomePage =
        named(new LinkLabel(
                  QStringLiteral("Visit the Velloran home page for news and dictionaries"), this),
              "lblHomePage");
    lblCoBrand = named(
        new LinkLabel(QStringLiteral("Offer Velloran under your own name: ask about co-branding"),
                      this),
        "lblCoBrand");
    Label3 =
        named(new QLabel(QStringLiteral("Thank you for dreaming with Velloran."), this), "Label3");
    cmdOK = named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    cmdOK->setFixedSize(Twips::size(1260, 345));
    // Enter presses it as the default button; Esc closes the box the same way.
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    // The button keeps the system's colours on the navy background.
    cmdOK->setPalette(QPalette());

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(Twips::px(240), Twips::px(240), Twips::px(240), Twips::px(240));
    // The icon spans rows 0 and 1 at their top; every text sits in column 1, and only the rule
    // crosses both columns.
    layout->addWidget(picIcon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(Label2, 0, 1);
    layout->addWidget(Label1, 1, 1);
    layout->addWidget(Line1, 2, 0, 1, 2);
    layout->addWidget(lblHomePage, 3, 1);
    layout->addWidget(lblCoBrand, 4, 1);
    layout->addWidget(Label3, 5, 1);
    layout->addWidget(cmdOK, 6, 1, Qt::AlignRight);
    // Column 1 takes the spare width and the description's row the spare height, so the other rows
    // keep their natural size.
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);

    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(lblHomePage, &LinkLabel::clicked, this, &frmAbout::lblHomePage_Click);
    connect(lblCoBrand, &LinkLabel::clicked, this, &frmAbout::lblCoBrand_Click);
}

void frmAbout::cmdOK_Click()
{
    accept();
}

void frmAbout::lblHomePage_Click()
{
    // A fresh WebLinks for each click; it lives only for this call.
    WebLinks(m_platform.urls, m_platform.messages, this).OpenHomePage();
}

void frmAbout::lblCoBrand_Click()
{
    WebLinks(m_platform.urls, m_platform.messages, this).OpenCoBrandPage();
}

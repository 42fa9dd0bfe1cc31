#pragma once

#include "platform/Platform.h"

#include <QDialog>

class LinkLabel;
class QFrame;
class QLabel;
class QPushButton;

// The about box: what the program is, and links to its home page and co-branding offer.
class frmAbout final : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(Platform platform, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(frmAbout)

private:
    void cmdOK_Click();
    void lblHomePage_Click();
    void lblCoBrand_Click();

    Platform m_platform;
    QLabel* picIcon = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* Line1 = nullptr;
    LinkLabel* lblHomePage = nullptr;
    LinkLabel* lblCoBrand = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* cmdOK = nullptr;
};

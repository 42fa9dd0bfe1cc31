#include "journal/Artwork.h"

#include <QPixmap>

namespace {

// The @2x file next to each picture is picked up by QIcon on high-density screens.
QIcon treePicture(const char* name)
{
    return QIcon(QStringLiteral(":/icons/tree-%1.png").arg(QLatin1String(name)));
}

} // namespace

QIcon Artwork::programIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/velloran-%1.png").arg(size), QSize(size, size));
    return icon;
}

QIcon Artwork::treeRoot()
{
    return treePicture("root");
}

QIcon Artwork::treeYear()
{
    return treePicture("year");
}

QIcon Artwork::treeMonth()
{
    return treePicture("month");
}

QIcon Artwork::treeEntry()
{
    return treePicture("entry");
}

QCursor Artwork::linkCursor()
{
    // The hot spot is the arrow's tip.
    return QCursor(QPixmap(QStringLiteral(":/icons/cursor-link.png")), 2, 2);
}

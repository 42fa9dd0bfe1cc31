#include "widgets/Artwork.h"

#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <utility>

namespace {

// Our pictures are PNG files compiled in. Read by Qt's own PNG reader without first asking
// every installed image plugin whether it reads the format, which would load each of them.
QPixmap readPng(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

// A picture drawn in several sizes, each read only when first asked for: the program icon is
// set on every window, but most of its sizes are never shown.
class SizedPictureEngine final : public QIconEngine {
public:
    explicit SizedPictureEngine(QList<std::pair<int, QString>> files) // smallest first
    {
        for (auto& [size, path] : files)
            m_pictures.append({size, std::move(path), {}});
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override
    {
        // The largest not larger than asked for (QIcon's rule), else the smallest scaled down.
        // The same picture serves every mode: the program icon is never shown disabled.
        if (m_pictures.isEmpty() || size.isEmpty())
            return {};
        const int wanted = std::min(size.width(), size.height());
        Picture* best = &m_pictures.first();
        for (Picture& picture : m_pictures) {
            if (picture.size <= wanted)
                best = &picture;
        }
        if (best->pixmap.isNull())
            best->pixmap = readPng(best->path);
        if (best->size <= wanted)
            return best->pixmap;
        return best->pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap picture = pixmap(rect.size() * ratio, mode, state);
        picture.setDevicePixelRatio(ratio);
        const QSize shown = picture.deviceIndependentSize().toSize();
        QRect target(QPoint(), shown);
        target.moveCenter(rect.center());
        painter->drawPixmap(target, picture);
    }

    QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override
    {
        QList<QSize> sizes;
        for (const Picture& picture : std::as_const(m_pictures))
            sizes.append(QSize(picture.size, picture.size));
        return sizes;
    }

    QIconEngine* clone() const override { return new SizedPictureEngine(*this); }
    QString key() const override { return QStringLiteral("VelloranSizedPicture"); }

private:
    struct Picture {
        int size;
        QString path;
        QPixmap pixmap; // read when first asked for
    };
    QList<Picture> m_pictures;
};

// The @2x file next to each picture serves high-density screens.
QIcon treePicture(const char* name)
{
    const QString path = QStringLiteral(":/icons/tree-%1").arg(QLatin1String(name));
    QIcon icon;
    icon.addPixmap(readPng(path + QStringLiteral(".png")));
    QPixmap sharp = readPng(path + QStringLiteral("@2x.png"));
    sharp.setDevicePixelRatio(2.0);
    icon.addPixmap(sharp);
    return icon;
}

} // namespace

QIcon Artwork::programIcon()
{
    // Up to 128 pixels: X11 sends every size to the window manager with each window, and
    // larger ones come from the installed icon theme.
    QList<std::pair<int, QString>> files;
    for (const int size : {16, 32, 48, 64, 128})
        files.append({size, QStringLiteral(":/icons/velloran-%1.png").arg(size)});
    return QIcon(new SizedPictureEngine(std::move(files))); // the icon owns its engine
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
    return QCursor(readPng(QStringLiteral(":/icons/cursor-link.png")), 2, 2);
}

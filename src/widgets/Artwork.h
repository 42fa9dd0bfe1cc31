#pragma once

#include <QCursor>
#include <QIcon>

// The program's own pictures, loaded from the compiled-in resources.
namespace Artwork {

QIcon programIcon();
// The journal tree's pictures: root, year, month, entry.
QIcon treeRoot();
QIcon treeYear();
QIcon treeMonth();
QIcon treeEntry();
// Shown over link labels.
QCursor linkCursor();

} // namespace Artwork
